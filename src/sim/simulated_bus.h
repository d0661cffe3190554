#pragma once
// An in-process HID bus for tests and the demo: any number of simulated
// devices, each with its IDs, strings and named fault knobs, and, when asked
// for, a trace of every output report that reaches a device.

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/hid_backend.h"

namespace sim {

using Payload = std::array<std::uint8_t, 64>;
// Answers one output payload (the 64 bytes after the report ID) with one input
// payload, or with nothing (the device stays silent).
using Responder = std::function<std::optional<Payload>(std::span<const std::uint8_t, 64>)>;

// What can go wrong with one device; each knob acts from the next operation on.
struct FaultKnobs {
  bool pathFails = false;             // the listing cannot give its path
  bool openFails = false;             // opening fails (no such device)
  bool openPermissionDenied = false;  // opening fails for want of access rights
  bool idsFail = false;               // vendor and product ID cannot be read
  bool noManufacturer = false;        // the manufacturer string query fails
  bool noProduct = false;             // the product string query fails
  bool writeFails = false;            // every write fails with an I/O error
  bool readFails = false;             // every read fails with an I/O error
  bool noReply = false;               // the controller never answers: nothing is queued, reads time out
  bool lateReply = false;             // the answer is queued, but arrives lateReplyDelay after the command
  std::chrono::milliseconds lateReplyDelay{400};  // longer than the link's receive bound
  std::optional<std::size_t> shortRead;  // reads deliver only this many bytes of the report
  bool closeFails = false;            // closing reports an error
  // When set, writeFails, readFails and noReply act only until this time: a
  // fault held for a while that clears by itself.
  std::optional<platform::TimePoint> until;
};

// Input reports a device keeps while nobody reads them, as many as the
// kernel's hidraw buffer holds; the ones that come on top are lost.
inline constexpr std::size_t kInputQueueCapacity = 64;

struct SimDeviceInfo {
  std::string path;
  platform::HidIds ids;
  std::string manufacturer;
  std::string product;
  Responder responder;  // may be empty: the device then never answers
};

struct TraceEntry {
  std::string path;
  platform::Report report;  // as written, report ID included
  platform::TimePoint time;
  // The command payload, without the report ID.
  std::span<const std::uint8_t, 64> Payload() const { return std::span<const std::uint8_t, 64>(report.data() + 1, 64); }
};

// Whether the bus records what is written. Tests that look at the commands
// sent switch it on; the demo keeps no trace, so that a run of days holds no
// record that only grows.
enum class TraceMode { Off, On };

class SimulatedBus final : public platform::HidBackend {
 public:
  // The clock stamps the trace and carries the time a silent device makes a reader wait.
  explicit SimulatedBus(platform::Clock& clock, TraceMode traceMode = TraceMode::Off);
  ~SimulatedBus() override;

  // Adds a device at the end of the enumeration order, plugged in.
  void AddDevice(SimDeviceInfo info);
  // Unplugged for good, or until `back` (the device then is there again).
  void Unplug(const std::string& path, std::optional<platform::TimePoint> back = std::nullopt);
  void PlugIn(const std::string& path);
  FaultKnobs& Faults(const std::string& path);
  // The listing itself fails: no device list can be had.
  bool listFails = false;

  // Every report written since the last ClearTrace; always empty with TraceMode::Off.
  const std::vector<TraceEntry>& Trace() const { return trace_; }
  void ClearTrace() { trace_.clear(); }
  // How many times a device list was taken (each search takes one).
  int ListCount() const { return listCount_; }
  // How many handles are open on the device right now.
  int OpenHandles(const std::string& path) const;

  std::optional<std::size_t> ListInterfaces() override;
  std::optional<std::string> InterfacePath(std::size_t index) override;
  std::optional<platform::HidIds> ListedIds(std::size_t index) override;
  std::unique_ptr<platform::HidDevice> Open(const std::string& path) override;
  // Claims last as long as their holder, among the links on this bus only:
  // two demo programs each have their own bus and their own adapter.
  platform::ClaimResult Claim(const std::string& path) override;
  bool Claimed(const std::string& path) const;
  std::string LastErrorText() const override { return lastError_; }

 private:
  struct Device;
  class Handle;
  Device* Find(const std::string& path);
  const Device* Find(const std::string& path) const;
  bool Present(const Device& device) const;

  platform::Clock& clock_;
  TraceMode traceMode_;
  std::vector<std::unique_ptr<Device>> devices_;
  std::vector<Device*> listing_;
  std::vector<TraceEntry> trace_;
  std::string lastError_;
  int listCount_ = 0;
  class BusClaim;
  std::shared_ptr<std::vector<std::string>> claimedPaths_ = std::make_shared<std::vector<std::string>>();
};

}  // namespace sim
