// uvra-virtual-adapter: a stand-in for the USB adapter and its controller, so
// that uvra finds a live controller through hidapi without the hardware. Made
// through the kernel's uhid interface, or with --gadget as a USB HID gadget on
// a USB device controller (the dummy one on the same machine). Runs until
// SIGINT or SIGTERM. SIGUSR1 makes the controller stop answering, SIGUSR2
// makes it answer again, SIGRTMIN makes its next answer come late.

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>

#include "sim/controller_model.h"
#include "vadapter/adapter_identity.h"
#include "vadapter/hidg_device.h"
#include "vadapter/serve_loop.h"
#include "vadapter/signal_events.h"
#include "vadapter/uhid_device.h"
#include "vadapter/usb_gadget.h"

namespace {

constexpr std::string_view kProgram = "uvra-virtual-adapter";

// The stream is a parameter because --help prints to standard output and a wrong argument to
// standard error. The delay comes from kLateReplyDelay, so the text follows that constant.
void PrintUsage(std::ostream& out) {
  out << "Usage: " << kProgram << " [--gadget [--udc NAME]] [--report-descriptor]\n"
      << "Presents a virtual N-ORBE QL5 USB Adapter (USB HID 04D8:EA8E) with a simulated\n"
      << "controller behind it until interrupted. Needs write access to /dev/uhid (root).\n"
      << "  --gadget           present it as a USB gadget instead, on the first USB device\n"
      << "                     controller (sudo modprobe dummy_hcd libcomposite usb_f_hid);\n"
      << "                     the host then reaches it through usbhid like the real adapter\n"
      << "  --udc NAME         the controller for --gadget, as listed in /sys/class/udc\n"
      << "  --report-descriptor  write the adapter's HID report descriptor to standard output\n"
      << "Signals: SIGINT/SIGTERM remove the adapter and end; SIGUSR1 silences the\n"
      << "controller; SIGUSR2 makes it answer again; SIGRTMIN makes its next answer\n"
      << "come " << vadapter::kLateReplyDelay.count() << " ms late.\n";
}

// Picks the advice by errno value: ENOENT and ENODEV mean that the node or the driver behind it is
// absent, so loading the module is suggested. Every other code gets the hint about access rights,
// with the system's own reason in brackets before it.
std::string OpenFailureLine(int code) {
  const std::string reason = std::generic_category().message(code);
  std::string line = std::string(kProgram) + ": cannot open " + vadapter::kUhidPath + " (" + reason + "): ";
  if (code == ENOENT || code == ENODEV) return line + "load the kernel's uhid module first (sudo modprobe uhid)";
  return line + "it needs write access, usually root (sudo " + std::string(kProgram) + ")";
}

// The values follow the member order of DeviceIdentity; swapping the two IDs would still compile.
// The process ID tells adapters of programs running side by side apart: process 4321 presents
// itself as UVRA-VIRTUAL-4321.
vadapter::DeviceIdentity AdapterIdentity() {
  return {vadapter::kAdapterName, vadapter::kAdapterPhys, "UVRA-VIRTUAL-" + std::to_string(::getpid()),
          vadapter::kAdapterVendorId, vadapter::kAdapterProductId};
}

// Opens the node, creates the device on it, serves it and destroys it, in that order. The result
// is the exit status: 0 only when both serving and removal succeeded.
int RunUhid(vadapter::SignalEvents& signals) {
  int openError = 0;
  auto device = vadapter::UhidDevice::Open(vadapter::kUhidPath, openError);
  if (!device) {
    std::cerr << OpenFailureLine(openError) << std::endl;
    return 1;
  }
  if (!device->Create(AdapterIdentity(), vadapter::kReportDescriptor)) {
    std::cerr << kProgram << ": " << device->LastError() << std::endl;
    return 1;
  }
  std::cout << "Created " << vadapter::kAdapterName << " (USB HID 04D8:EA8E); Ctrl+C removes it" << std::endl;

  sim::ControllerModel model;
  std::string error;
  const bool served = vadapter::Serve(*device, signals, model, std::cout, error);
  if (!served) std::cerr << kProgram << ": " << error << std::endl;
  // Reached after a failed Serve too, so the device is taken down either way. A failed removal
  // gives 1 even when serving ended well.
  if (!device->Destroy()) {
    std::cerr << kProgram << ": " << device->LastError() << std::endl;
    return 1;
  }
  std::cout << "Virtual adapter removed" << std::endl;
  return served ? 0 : 1;
}

// The same course as RunUhid, but with two objects: the gadget, which makes the device known to
// the host, and the HidgDevice, which carries its reports.
int RunGadget(vadapter::SignalEvents& signals, const std::string& udc) {
  std::string error;
  auto gadget = vadapter::UsbGadget::Create(vadapter::kReportDescriptor, udc, error);
  if (!gadget) {
    std::cerr << kProgram << ": " << error << std::endl;
    return 1;
  }
  int openError = 0;
  // The path comes from the gadget, so Create has to succeed first. std::cout serves as the log
  // because it outlives the device, which keeps a pointer to it.
  auto device = vadapter::HidgDevice::Open(gadget->HidgPath(), std::cout, openError);
  if (!device) {
    std::cerr << kProgram << ": cannot open " << gadget->HidgPath() << ": "
              << std::generic_category().message(openError) << std::endl;
    return 1;
  }
  std::cout << "USB gadget " << vadapter::GadgetDir() << " (USB HID 04D8:EA8E) plugged into " << gadget->Udc()
            << ", served through " << gadget->HidgPath() << "; Ctrl+C removes it" << std::endl;

  sim::ControllerModel model;
  const bool served = vadapter::Serve(*device, signals, model, std::cout, error);
  // Printed before Remove, which is given the same `error` string and may replace the reason.
  if (!served) std::cerr << kProgram << ": " << error << std::endl;
  if (!gadget->Remove(error)) {
    std::cerr << kProgram << ": " << error << std::endl;
    return 1;
  }
  std::cout << "USB gadget removed" << std::endl;
  return served ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  bool gadget = false;
  std::string udc;
  // Arguments take effect in order: --help and --report-descriptor end the program at once, before
  // any device is opened and with later arguments unread, while an unknown argument ahead of them
  // exits with 2 first.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      PrintUsage(std::cout);
      return 0;
    }
    if (arg == "--report-descriptor") {
      // Raw bytes with no newline, so that the output can go straight into a file: 27 bytes for
      // the present descriptor. The flush brings out a failed write, such as a full disk, as exit
      // status 1.
      std::cout.write(reinterpret_cast<const char*>(vadapter::kReportDescriptor.data()),
                      static_cast<std::streamsize>(vadapter::kReportDescriptor.size()));
      return std::cout.flush() ? 0 : 1;
    }
    if (arg == "--gadget") {
      gadget = true;
      continue;
    }
    // The next argument is taken as the name whatever it looks like, even another option. As the
    // last argument, --udc has no name to take and ends in the unknown argument error.
    if (arg == "--udc" && i + 1 < argc) {
      udc = argv[++i];
      continue;
    }
    std::cerr << kProgram << ": unknown argument " << arg << "\n";
    PrintUsage(std::cerr);
    return 2;
  }
  // Checked after the loop so that --udc may stand before or after --gadget.
  if (!udc.empty() && !gadget) {
    std::cerr << kProgram << ": --udc goes with --gadget\n";
    return 2;
  }

  std::string error;
  // Before anything else, so that a stop signal always reaches the loop and the device is removed.
  auto signals = vadapter::SignalEvents::Open({SIGINT, SIGTERM, SIGUSR1, SIGUSR2, SIGRTMIN}, error);
  if (!signals) {
    std::cerr << kProgram << ": cannot watch for signals: " << error << std::endl;
    return 1;
  }
  return gadget ? RunGadget(*signals, udc) : RunUhid(*signals);
}
