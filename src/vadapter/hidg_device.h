#pragma once
// The device side of a USB HID gadget's function, /dev/hidgN: reads what the
// USB host sends as output reports, writes input reports for the host to
// collect. The node goes away while the gadget is unbound from its controller
// (unplugged) and comes back when it is bound again; the port then reopens it.

#include <chrono>
#include <optional>
#include <ostream>
#include <string>

#include "vadapter/adapter_identity.h"
#include "vadapter/adapter_port.h"
#include "vadapter/unique_fd.h"

namespace vadapter {

class HidgDevice : public AdapterPort {
 public:
  // Opens `path`; nothing, with the errno value in `errorCode`, when that fails.
  // `log` outlives the device and hears of unplugging and plugging in.
  static std::optional<HidgDevice> Open(std::string path, std::ostream& log, int& errorCode);

  int Fd() const override { return fd_.Get(); }
  bool Receive(VirtualAdapter& adapter) override;
  // An answer that no host collects (the gadget unplugged, or the host not
  // reading) is lost as it would be on the wire; only other failures end the port.
  bool SendInput(std::span<const std::uint8_t> report) override;
  // Lets go of a node that went away with an unbind and opens the new one after a bind.
  bool Refresh() override;
  std::chrono::milliseconds RefreshEvery() const override { return std::chrono::milliseconds(100); }
  std::string Name() const override { return path_; }
  const std::string& LastError() const override { return lastError_; }

 private:
  HidgDevice(std::string path, std::ostream& log, UniqueFd fd) : path_(std::move(path)), log_(&log), fd_(std::move(fd)) {}

  std::string path_;
  std::ostream* log_;
  UniqueFd fd_;
  std::string lastError_;
};

}  // namespace vadapter
