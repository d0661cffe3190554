/*
 * Prints a PASS or FAIL line for each expectation and counts the failures. Exchange and Reconnect
 * make one Transact each and judge it by its return value, error code and status text together;
 * the caller fills the output buffer before an exchange.
 */
#include "link_checks.h"

#include <iostream>
#include <thread>

#include "link/usb_texts.h"

namespace vmtest {

bool Checks::Expect(bool holds, const std::string& what, const std::string& seen) {
  std::cout << (holds ? "  PASS  " : "  FAIL  ") << what;
  if (!seen.empty()) std::cout << "  [" << seen << "]";
  // Flushing here keeps the lines printed so far if the guest stops midway.
  std::cout << std::endl;
  if (!holds) ++failures_;
  return holds;
}

std::string Outcome(const USB& usb) { return "USBError " + std::to_string(usb.USBError) + ", " + usb.USBStatusText; }

std::string Shown(const CommandRun& run) {
  std::string shown = run.exitStatus ? "exit " + std::to_string(*run.exitStatus) : std::string("did not end");
  // Takes the first line, or the whole text when it has no newline.
  if (!run.err.empty()) shown += ", " + run.err.substr(0, run.err.find('\n'));
  return shown;
}

bool WaitUntilListed(platform::HidBackend& backend, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (std::chrono::steady_clock::now() < deadline) {
    const auto count = backend.ListInterfaces();
    if (count && *count > 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool Exchange(USB& usb, Checks& checks, const std::string& what) {
  const bool exchanged = usb.Transact();
  return checks.Expect(exchanged && usb.USBError == USB::kExchanged &&
                           usb.USBStatusText == "65" + usb_texts::kBytesReceived,
                       what, Outcome(usb));
}

bool Reconnect(USB& usb, Checks& checks, const std::string& what) {
  const bool result = usb.Transact();
  const std::string& text = usb.USBStatusText;
  // Searching back from position 0 tests the start of the text alone. The product prefix must
  // follow the first prefix and cannot overlap it.
  const bool found = text.rfind(usb_texts::kFoundPrefix, 0) == 0 &&
                     text.find(usb_texts::kFoundProductPrefix, usb_texts::kFoundPrefix.size()) != std::string::npos;
  return checks.Expect(!result && usb.USBError == USB::kReconnected && found, what, Outcome(usb));
}

}  // namespace vmtest
