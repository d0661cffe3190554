#pragma once
// The kernel interface a virtual adapter is served through: uhid, where the
// program is the HID device itself, or a USB HID gadget, where it is the
// device's firmware and the host reaches it over a USB bus.

#include <chrono>
#include <cstdint>
#include <span>
#include <string>

namespace vadapter {

class VirtualAdapter;

class AdapterPort {
 public:
  virtual ~AdapterPort() = default;

  // The descriptor to wait on for what the host sends; negative while there is
  // none (a gadget unbound from its controller), which poll passes over.
  virtual int Fd() const = 0;
  // Takes what the host sent once Fd polls readable and hands every output
  // report to `adapter`; false when the port cannot be served any longer.
  virtual bool Receive(VirtualAdapter& adapter) = 0;
  // Delivers one input report to the host; false when the port cannot be served any longer.
  virtual bool SendInput(std::span<const std::uint8_t> report) = 0;
  // Called at every turn of the loop, at least every RefreshEvery: lets a port
  // notice that its node went away or came back. False as Receive.
  virtual bool Refresh() { return true; }
  virtual std::chrono::milliseconds RefreshEvery() const { return std::chrono::seconds(1); }
  // What the port is, for messages: its device path.
  virtual std::string Name() const = 0;
  // Why the last call failed.
  virtual const std::string& LastError() const = 0;
};

}  // namespace vadapter
