#pragma once
// What a test of uvra-cli runs it with: simulated buses on a manual clock,
// standard input and output as strings, a fixed wall clock and a state
// folder of the test's own. Run() gives the exit status with fresh output.

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "cli/run.h"
#include "platform/clock.h"
#include "sim/simulated_bus.h"
#include "state_folder.h"

namespace clitest {

struct CliRig {
  int Run(std::vector<std::string> args) {
    out.str({});
    err.str({});
    return cli::Run(args, environment);
  }

  platform::ManualClock clock;
  sim::SimulatedBus bus{clock};
  sim::SimulatedBus demoBus{clock};
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  // 2026-12-16T03:41:08.123Z
  std::chrono::system_clock::time_point now{std::chrono::milliseconds(1797392468123)};
  StateFolder state;
  cli::Environment environment{.adapters = bus,
                               .demo = demoBus,
                               .clock = clock,
                               .wallClock = [this] { return now; },
                               .in = in,
                               .out = out,
                               .err = err,
                               .variables = state.Lookup()};
};

}  // namespace clitest
