#pragma once
// What uvra-cli is given by the process that runs it: the adapters, the clock
// its waits read, the wall clock its time stamps read, its streams and its
// environment variables. Tests give a simulated bus, a manual clock, string
// streams and variables of their own (so that no test logs into a real bench's log).

#include <chrono>
#include <functional>
#include <iosfwd>

#include "platform/clock.h"
#include "platform/hid_backend.h"
#include "protocol/settings_block.h"
#include "store/location/log_location.h"

namespace cli {

struct Environment {
  platform::HidBackend& adapters;        // where the real adapters are found
  platform::HidBackend& demo;            // the simulated controller behind --demo
  platform::Clock& clock;                // for the waits between commands
  std::function<std::chrono::system_clock::time_point()> wallClock = [] { return std::chrono::system_clock::now(); };
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  bool errIsTerminal = false;            // a progress bar only where someone watches it
  // True once the user asked to stop (Ctrl-C); a watch ends at the next block.
  std::function<bool()> interrupted = [] { return false; };
  // True once the user asked a running settings write to stop (a second
  // Ctrl-C): it stops before its end command, so nothing is committed.
  std::function<bool()> writeStopped = [] { return false; };
  // UVRA_LOG, XDG_STATE_HOME, STATE_DIRECTORY, ...: where the bench log lives.
  store::EnvironmentLookup variables = store::ProcessEnvironment;
  // The settings of the controller behind `demo`, kept between --demo runs
  // in the user's state folder; unset, nothing is kept.
  struct DemoSettings {
    std::function<protocol::TSettingsBlock()> read;
    std::function<void(const protocol::TSettingsBlock&)> restore;
  } demoSettings{};
};

}  // namespace cli
