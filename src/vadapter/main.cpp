// uvra-virtual-adapter: a stand-in for the USB adapter and its controller,
// made through the kernel's uhid interface, so that uvra finds a live
// controller through hidapi without the hardware. Runs until SIGINT or SIGTERM.
// SIGUSR1 makes the controller stop answering, SIGUSR2 makes it answer again,
// SIGRTMIN makes its next answer come late.

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>

#include "sim/controller_model.h"
#include "vadapter/adapter_identity.h"
#include "vadapter/signal_events.h"
#include "vadapter/uhid_device.h"
#include "vadapter/virtual_adapter.h"

namespace {

constexpr std::string_view kProgram = "uvra-virtual-adapter";
// The loop looks at its descriptors again at least this often.
constexpr std::chrono::milliseconds kPollBound{1000};
// How late an answer comes after SIGRTMIN: longer than uvra waits for one.
constexpr std::chrono::milliseconds kLateReplyDelay{400};

void PrintUsage(std::ostream& out) {
  out << "Usage: " << kProgram << "\n"
      << "Presents a virtual N-ORBE QL5 USB Adapter (USB HID 04D8:EA8E) with a simulated\n"
      << "controller behind it until interrupted. Needs write access to /dev/uhid (root).\n"
      << "Signals: SIGINT/SIGTERM remove the adapter and end; SIGUSR1 silences the\n"
      << "controller; SIGUSR2 makes it answer again; SIGRTMIN makes its next answer\n"
      << "come " << kLateReplyDelay.count() << " ms late.\n";
}

std::string OpenFailureLine(int code) {
  const std::string reason = std::generic_category().message(code);
  std::string line = std::string(kProgram) + ": cannot open " + vadapter::kUhidPath + " (" + reason + "): ";
  if (code == ENOENT || code == ENODEV) return line + "load the kernel's uhid module first (sudo modprobe uhid)";
  return line + "it needs write access, usually root (sudo " + std::string(kProgram) + ")";
}

vadapter::DeviceIdentity AdapterIdentity() {
  return {vadapter::kAdapterName, vadapter::kAdapterPhys, "UVRA-VIRTUAL-" + std::to_string(::getpid()),
          vadapter::kAdapterVendorId, vadapter::kAdapterProductId};
}

enum class Next { Continue, Stop };

Next OnSignal(int signal, sim::ControllerModel& model, vadapter::VirtualAdapter& adapter) {
  if (signal == SIGRTMIN) {
    adapter.DelayNextReply(kLateReplyDelay);
    std::cout << "The next answer comes " << kLateReplyDelay.count() << " ms late" << std::endl;
    return Next::Continue;
  }
  switch (signal) {
    case SIGUSR1:
      model.answering = false;
      std::cout << "Controller silent (SIGUSR2 makes it answer again)" << std::endl;
      return Next::Continue;
    case SIGUSR2:
      model.answering = true;
      std::cout << "Controller answering" << std::endl;
      return Next::Continue;
    default:
      return Next::Stop;
  }
}

// Serves the device until a stop signal; false with the reason in `error` when it cannot go on.
bool Serve(vadapter::UhidDevice& device, vadapter::SignalEvents& signals, sim::ControllerModel& model,
           std::string& error) {
  vadapter::VirtualAdapter adapter(device, model, std::cout);
  std::array<pollfd, 2> fds{{{signals.Fd(), POLLIN, 0}, {device.Fd(), POLLIN, 0}}};
  for (;;) {
    auto wait = kPollBound;
    if (const auto due = adapter.NextDue()) {
      const auto untilDue = std::chrono::ceil<std::chrono::milliseconds>(*due - std::chrono::steady_clock::now());
      wait = std::clamp(untilDue, std::chrono::milliseconds::zero(), kPollBound);
    }
    const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(wait.count()));
    if (ready < 0) {
      if (errno == EINTR) continue;
      error = "waiting for events: " + std::generic_category().message(errno);
      return false;
    }
    // Signals first: a report written after a signal was sent is then served
    // in the state that signal asked for.
    if (fds[0].revents & POLLIN) {
      const auto signal = signals.Read(error);
      if (!signal) return false;
      if (OnSignal(*signal, model, adapter) == Next::Stop) return true;
    }
    if (fds[1].revents & POLLIN) {
      const auto event = device.ReadEvent();
      if (!event || !adapter.Handle(*event)) {
        error = device.LastError();
        return false;
      }
    } else if (fds[1].revents & (POLLERR | POLLHUP | POLLNVAL)) {
      error = std::string(vadapter::kUhidPath) + " reported an error";
      return false;
    }
    if (!adapter.SendDue(std::chrono::steady_clock::now())) {
      error = device.LastError();
      return false;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      PrintUsage(std::cout);
      return 0;
    }
    std::cerr << kProgram << ": unknown argument " << arg << "\n";
    PrintUsage(std::cerr);
    return 2;
  }

  std::string error;
  // Before anything else, so that a stop signal always reaches the loop and the device is removed.
  auto signals = vadapter::SignalEvents::Open({SIGINT, SIGTERM, SIGUSR1, SIGUSR2, SIGRTMIN}, error);
  if (!signals) {
    std::cerr << kProgram << ": cannot watch for signals: " << error << std::endl;
    return 1;
  }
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
  const bool served = Serve(*device, *signals, model, error);
  if (!served) std::cerr << kProgram << ": " << error << std::endl;
  if (!device->Destroy()) {
    std::cerr << kProgram << ": " << device->LastError() << std::endl;
    return 1;
  }
  std::cout << "Virtual adapter removed" << std::endl;
  return served ? 0 : 1;
}
