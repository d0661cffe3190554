#pragma once
// The seam between the adapter link and the operating system's HID device I/O.
// It offers exactly the operations the link's search and transaction need;
// every operation reports failure, and the backend keeps the text of the last one.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "adapter_claim.h"

namespace platform {

inline constexpr std::size_t kReportSize = 65;  // report ID byte + 64 data bytes
using Report = std::array<std::uint8_t, kReportSize>;

struct HidIds {
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  friend bool operator==(const HidIds&, const HidIds&) = default;
};

// Outcome of one read: a byte count, a time-out (nothing arrived), or an error.
struct ReadResult {
  enum class Kind { Received, TimedOut, Failed };
  Kind kind = Kind::Failed;
  std::size_t count = 0;
};

// One open HID interface. Destroying it releases the device without reporting.
class HidDevice {
 public:
  virtual ~HidDevice() = default;
  virtual bool IsOpen() const = 0;  // the open test
  virtual std::optional<HidIds> Ids() = 0;
  virtual std::optional<std::string> ManufacturerString() = 0;
  virtual std::optional<std::string> ProductString() = 0;
  // A request only: the link ignores whether it takes effect.
  virtual void RequestTimeouts(std::chrono::milliseconds timeout) = 0;
  // Writes the whole report; the count written, or nullopt on failure.
  virtual std::optional<std::size_t> Write(std::span<const std::uint8_t, kReportSize> report) = 0;
  // Reads one input report into `report` (byte 0 the report ID), waiting at
  // most `timeout`. With a zero timeout it takes only a report that is
  // already queued, and times out at once when there is none.
  virtual ReadResult Read(std::span<std::uint8_t, kReportSize> report,
                          std::chrono::milliseconds timeout) = 0;
  virtual bool Close() = 0;
};

// The present HID interfaces and the means to open them.
class HidBackend {
 public:
  virtual ~HidBackend() = default;
  // Takes a fresh list of the present interfaces; the count, or nullopt when no list can be had.
  virtual std::optional<std::size_t> ListInterfaces() = 0;
  // The device path of the listed interface at `index`, or nullopt when it cannot be had.
  virtual std::optional<std::string> InterfacePath(std::size_t index) = 0;
  // The IDs the listing already knows without opening the device, where the platform offers them.
  virtual std::optional<HidIds> ListedIds(std::size_t index) = 0;
  // Opens a path for reading and writing; nullptr when it cannot be opened.
  virtual std::unique_ptr<HidDevice> Open(const std::string& path) = 0;
  // Claims the device at `path` for this program alone, before it is opened;
  // InUse while another program (or another link) holds it.
  virtual ClaimResult Claim(const std::string& path) = 0;
  // The platform's message for the last failed operation, trimmed of trailing
  // blanks, control characters and full stops.
  virtual std::string LastErrorText() const = 0;
};

// Cuts trailing blanks, control characters and full stops from a platform message.
std::string TrimSystemMessage(std::string text);

}  // namespace platform
