#pragma once
// One virtual HID device made through the kernel's /dev/uhid. The device
// exists from a successful Create until Destroy, or until this object goes.

#include <linux/uhid.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "vadapter/adapter_identity.h"
#include "vadapter/adapter_port.h"
#include "vadapter/unique_fd.h"

namespace vadapter {

inline constexpr const char* kUhidPath = "/dev/uhid";

class UhidDevice : public AdapterPort {
 public:
  // Opens the uhid node for reading and writing; nothing, with the errno value
  // in `errorCode`, when that fails.
  static std::optional<UhidDevice> Open(const char* path, int& errorCode);

  ~UhidDevice() override;
  UhidDevice(UhidDevice&& other) noexcept
      : AdapterPort(), fd_(std::move(other.fd_)), created_(std::exchange(other.created_, false)) {}
  UhidDevice& operator=(UhidDevice&&) = delete;
  UhidDevice(const UhidDevice&) = delete;
  UhidDevice& operator=(const UhidDevice&) = delete;

  // The kernel adds the device in the background: its hidraw node appears a
  // moment after this returns.
  bool Create(const DeviceIdentity& identity, std::span<const std::uint8_t> reportDescriptor);
  // Removes the device; its hidraw node and every handle on it stop working at once.
  bool Destroy();
  bool Created() const { return created_; }

  // Reads the next event from the kernel and serves it: output reports go to
  // `adapter`, the kernel's report requests are refused. Blocks while no event
  // is queued, so call it when the descriptor polls readable.
  bool Receive(VirtualAdapter& adapter) override;
  // Delivers one input report to every reader of the hidraw node.
  bool SendInput(std::span<const std::uint8_t> report) override;

  int Fd() const override { return fd_.Get(); }
  std::string Name() const override { return kUhidPath; }
  const std::string& LastError() const override { return lastError_; }

 private:
  explicit UhidDevice(UniqueFd fd) : fd_(std::move(fd)) {}
  bool Write(const uhid_event& event, const char* what);
  std::optional<uhid_event> ReadEvent();
  bool Serve(const uhid_event& event, VirtualAdapter& adapter);
  // Answers the kernel's report requests, which it would otherwise wait seconds for.
  bool RefuseGetReport(std::uint32_t requestId);
  bool RefuseSetReport(std::uint32_t requestId);

  UniqueFd fd_;
  bool created_ = false;
  std::string lastError_;
};

}  // namespace vadapter
