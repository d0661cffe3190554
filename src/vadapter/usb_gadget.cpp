/*
 * Builds a USB gadget with one HID function by making folders and writing attributes in configfs,
 * and removes it again. UsbGadget::Create checks that the gadget root exists and the gadget's
 * folder does not, picks a controller, lets Build fill the folder, and binds it by writing UDC
 * last. It then asks HidgNode for the device node. A failure on the way is undone with TakeApart,
 * and Remove follows the same path for a finished gadget. The made_ flag marks which object still
 * has to do that, so a move hands the duty over.
 */
#include "vadapter/usb_gadget.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

#include "sim/controller_model.h"
#include "vadapter/adapter_identity.h"
#include "vadapter/unique_fd.h"

namespace vadapter {
namespace {

namespace fs = std::filesystem;

// Paths below the gadget's folder. In the function's name configfs reads the part before the dot
// as the function type and the rest as the instance; 0x409 is the USB language code for US
// English.
const std::string kFunction = "functions/hid.usb0";
const std::string kConfig = "configs/c.1";
const std::string kEnglish = "strings/0x409";

std::string ErrnoText(int code) { return std::generic_category().message(code); }

std::string Hex(std::uint16_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text = "0x0000";
  // Fills the digits from the right, lowest four bits first: for 0x1a2b, i = 0 puts 'b' at index 5
  // and i = 3 puts '1' at index 2. Small values keep their leading zeros.
  for (int i = 0; i < 4; ++i) text[5 - i] = kDigits[(value >> (4 * i)) & 0xF];
  return text;
}

// configfs takes an attribute in one write and reports a refusal only through it.
bool WriteBytes(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error) {
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
  if (!fd.Valid()) {
    error = "cannot open " + path + ": " + ErrnoText(errno);
    return false;
  }
  ssize_t written = 0;
  do {
    written = ::write(fd.Get(), bytes.data(), bytes.size());
  } while (written < 0 && errno == EINTR);
  // A short write is an error too and is not continued, because a second write would be taken as a
  // new value.
  if (written < 0 || static_cast<std::size_t>(written) != bytes.size()) {
    error = "cannot write " + path + ": " + (written < 0 ? ErrnoText(errno) : std::string("short write"));
    return false;
  }
  return true;
}

bool WriteText(const std::string& path, const std::string& text, std::string& error) {
  // The newline makes even an empty text a one-byte write, which is how an empty UDC value reaches
  // the kernel to unbind the gadget.
  const std::string line = text + "\n";
  return WriteBytes(path, std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()), error);
}

bool MakeDir(const std::string& path, std::string& error) {
  // A folder that exists already is a failure here as well.
  if (::mkdir(path.c_str(), 0755) == 0) return true;
  error = "cannot make " + path + ": " + ErrnoText(errno);
  return false;
}

std::string FirstController(std::string& error) {
  std::error_code code;
  std::vector<std::string> names;
  // With the error code passed in, a missing class folder does not throw; it gives no entries and
  // ends in the same message as an empty one.
  for (const auto& entry : fs::directory_iterator(kUdcClass, code)) names.push_back(entry.path().filename());
  if (names.empty()) {
    error = "no USB device controller in " + std::string(kUdcClass) + ": load one, for instance sudo modprobe dummy_hcd";
    return {};
  }
  // Directory order is unspecified, so sorting makes the choice repeatable.
  std::sort(names.begin(), names.end());
  return names.front();
}

// The function's node is named after the minor number in its "dev" attribute ("major:minor").
std::string HidgNode(const std::string& gadget, std::string& error) {
  std::ifstream in(gadget + "/" + kFunction + "/dev");
  std::string numbers;
  std::getline(in, numbers);
  const auto colon = numbers.find(':');
  if (colon == std::string::npos) {
    error = "cannot tell the HID function's device node from " + gadget + "/" + kFunction + "/dev";
    return {};
  }
  // "236:0" gives /dev/hidg0.
  return "/dev/hidg" + numbers.substr(colon + 1);
}

bool Build(const std::string& dir, std::span<const std::uint8_t> reportDescriptor, std::string& error) {
  const std::string serial = "UVRA-GADGET-" + std::to_string(::getpid());
  const std::string function = dir + "/" + kFunction;
  const std::string config = dir + "/" + kConfig;
  // The chain stops at the first failure with its reason in `error` and leaves the half-made
  // folder to the caller. Order matters: the kernel creates a folder's attribute files when the
  // folder is made, so each MakeDir precedes the writes into it.
  const bool built =
      WriteText(dir + "/idVendor", Hex(kAdapterVendorId), error) &&
      WriteText(dir + "/idProduct", Hex(kAdapterProductId), error) &&
      WriteText(dir + "/bcdDevice", "0x0100", error) && WriteText(dir + "/bcdUSB", "0x0200", error) &&
      MakeDir(dir + "/" + kEnglish, error) &&
      WriteText(dir + "/" + kEnglish + "/manufacturer", sim::kAdapterManufacturer, error) &&
      WriteText(dir + "/" + kEnglish + "/product", sim::kAdapterProduct, error) &&
      WriteText(dir + "/" + kEnglish + "/serialnumber", serial, error) && MakeDir(function, error) &&
      WriteText(function + "/protocol", "0", error) && WriteText(function + "/subclass", "0", error) &&
      WriteText(function + "/report_length", std::to_string(kReportPayloadSize), error) &&
      WriteBytes(function + "/report_desc", reportDescriptor, error) && MakeDir(config, error) &&
      MakeDir(config + "/" + kEnglish, error) &&
      WriteText(config + "/" + kEnglish + "/configuration", "HID adapter", error) &&
      WriteText(config + "/MaxPower", "100", error);
  if (!built) return false;
  // The link puts the function into the configuration, so both folders must exist by now.
  if (::symlink(function.c_str(), (config + "/hid.usb0").c_str()) != 0) {
    error = "cannot add the HID function to " + config + ": " + ErrnoText(errno);
    return false;
  }
  return true;
}

// Takes apart what Build made, in reverse order; what is missing is passed over.
bool TakeApart(const std::string& dir, std::string& error) {
  const std::string config = dir + "/" + kConfig;
  bool removed = true;
  // Goes on after a failure to remove as much as possible, but reports the first one, as later
  // failures often just follow from it.
  const auto remove = [&](const std::string& path, bool link) {
    const int result = link ? ::unlink(path.c_str()) : ::rmdir(path.c_str());
    if (result != 0 && errno != ENOENT) {
      if (removed) error = "cannot remove " + path + ": " + ErrnoText(errno);
      removed = false;
    }
  };
  // The link goes first, since it holds the function in use. Attribute files need no removal: they
  // vanish with their configfs folder.
  remove(config + "/hid.usb0", true);
  remove(config + "/" + kEnglish, false);
  remove(config, false);
  remove(dir + "/" + kFunction, false);
  remove(dir + "/" + kEnglish, false);
  remove(dir, false);
  return removed;
}

}  // namespace

std::string GadgetDir() { return std::string(kGadgetRoot) + "/" + kGadgetName; }

std::optional<UsbGadget> UsbGadget::Create(std::span<const std::uint8_t> reportDescriptor, std::string udc,
                                           std::string& error) {
  std::error_code code;
  if (!fs::is_directory(kGadgetRoot, code)) {
    error = std::string("no ") + kGadgetRoot +
            ": load the gadget modules (sudo modprobe libcomposite usb_f_hid dummy_hcd) and mount configfs";
    return std::nullopt;
  }
  const std::string dir = GadgetDir();
  if (fs::exists(dir, code)) {
    error = dir + " exists already: another uvra-virtual-adapter serves it, or one that was killed left it behind";
    return std::nullopt;
  }
  // On an empty result FirstController has already set `error`, so the next line can simply
  // return.
  if (udc.empty()) udc = FirstController(error);
  if (udc.empty()) return std::nullopt;

  // Takes the messages of the cleanup steps, so that they don't overwrite the reason for the
  // failure in `error`.
  std::string ignored;
  if (!MakeDir(dir, error)) return std::nullopt;
  if (!Build(dir, reportDescriptor, error) || !WriteText(dir + "/UDC", udc, error)) {
    TakeApart(dir, ignored);
    return std::nullopt;
  }
  std::string node = HidgNode(dir, error);
  if (node.empty()) {
    // The gadget is bound at this point and has to be unbound before it is taken apart.
    WriteText(dir + "/UDC", "", ignored);
    TakeApart(dir, ignored);
    return std::nullopt;
  }
  return UsbGadget(std::move(udc), std::move(node));
}

UsbGadget::UsbGadget(UsbGadget&& other) noexcept
    : udc_(std::move(other.udc_)), hidgPath_(std::move(other.hidgPath_)), made_(std::exchange(other.made_, false)) {}

UsbGadget::~UsbGadget() {
  std::string ignored;
  Remove(ignored);
}

bool UsbGadget::Remove(std::string& error) {
  if (!made_) return true;
  // Cleared before the work, so a later call or the destructor does nothing, even if a step below
  // fails.
  made_ = false;
  const std::string dir = GadgetDir();
  // Unbinding fails when the gadget is unbound already; taking it apart then is all that is left.
  std::string unbindError;
  WriteText(dir + "/UDC", "", unbindError);
  return TakeApart(dir, error);
}

}  // namespace vadapter
