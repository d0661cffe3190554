#pragma once
// What the guest test programs share: the list of checks they print, and the
// link's steps with the outcome each must have.

#include <chrono>
#include <string>

#include "command_run.h"
#include "link/usb.h"
#include "platform/hid_backend.h"

namespace vmtest {

class Checks {
 public:
  // Records one check and prints it with what was seen; false when it failed.
  bool Expect(bool holds, const std::string& what, const std::string& seen = {});
  int Failures() const { return failures_; }

 private:
  int failures_ = 0;
};

// The link's outcome as the checks print it.
std::string Outcome(const USB& usb);
// A command's exit status and the first line it printed on standard error.
std::string Shown(const CommandRun& run);

// Waits at most `bound` until hidapi lists an adapter.
bool WaitUntilListed(platform::HidBackend& backend, std::chrono::milliseconds bound);
// A Transact that is expected to exchange one report each way.
bool Exchange(USB& usb, Checks& checks, const std::string& what);
// A Transact after the adapter (re)appeared: it finds and opens it, sending nothing.
bool Reconnect(USB& usb, Checks& checks, const std::string& what);

}  // namespace vmtest
