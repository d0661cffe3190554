#pragma once
// The adapter as a USB device: a gadget made in configfs with the adapter's
// IDs, strings and one HID function, bound to a USB device controller. With
// the dummy controller the same machine's USB host stack finds it, through
// usbhid, exactly as it finds the plugged-in adapter.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vadapter {

inline constexpr const char* kGadgetRoot = "/sys/kernel/config/usb_gadget";
inline constexpr const char* kGadgetName = "uvra-adapter";
inline constexpr const char* kUdcClass = "/sys/class/udc";

// The gadget's folder in configfs; writing a controller's name to its UDC file
// plugs the adapter in, an empty line unplugs it.
std::string GadgetDir();

class UsbGadget {
 public:
  // Makes the gadget and binds it to `udc` (the first controller present when
  // empty); nothing, with the reason in `error`, when that fails.
  static std::optional<UsbGadget> Create(std::span<const std::uint8_t> reportDescriptor, std::string udc,
                                         std::string& error);

  ~UsbGadget();
  UsbGadget(UsbGadget&& other) noexcept;
  UsbGadget& operator=(UsbGadget&&) = delete;
  UsbGadget(const UsbGadget&) = delete;
  UsbGadget& operator=(const UsbGadget&) = delete;

  // The node through which the HID function's reports pass, /dev/hidgN.
  const std::string& HidgPath() const { return hidgPath_; }
  const std::string& Udc() const { return udc_; }
  // Unbinds the gadget and takes it out of configfs; false with `error` set when a step fails.
  bool Remove(std::string& error);

 private:
  UsbGadget(std::string udc, std::string hidgPath) : udc_(std::move(udc)), hidgPath_(std::move(hidgPath)) {}

  std::string udc_;
  std::string hidgPath_;
  bool made_ = true;
};

}  // namespace vadapter
