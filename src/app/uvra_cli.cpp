// uvra-cli: the controller from the command line, through hidapi, or with
// --demo on the simulated controller.

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "cli/interrupt.h"
#include "cli/run.h"
#include "link/usb.h"
#include "platform/clock.h"
#include "platform/hidapi_backend.h"
#include "sim/controller_model.h"
#include "sim/simulated_bus.h"

namespace {

// The two libraries signal a terminal differently: `_isatty` returns some non-zero value, `isatty`
// exactly 1, hence the two comparisons. The answer goes into the environment, where the
// calibration check uses it to decide whether to redraw a progress line.
bool ErrIsTerminal() {
#ifdef _WIN32
  return ::_isatty(::_fileno(stderr)) != 0;
#else
  return ::isatty(STDERR_FILENO) == 1;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  // Comes first, so that the handler is in place before a backend exists or a command runs.
  cli::InstallInterruptHandler();
  const auto adapters = platform::MakeHidapiBackend({USB::AdapterVendorID, USB::AdapterProductID});

  platform::SteadyClock clock;
  sim::SimulatedBus demo(clock);
  // Built on every run, with or without --demo, because the arguments are first read inside
  // `cli::Run`.
  sim::ControllerModel controller;
  // Still at first, so that a calibration passes its check; then it charges.
  controller.StartDemo(1);
  demo.AddDevice({.path = sim::kAdapterPath,
                  .ids = {USB::AdapterVendorID, USB::AdapterProductID},
                  .manufacturer = sim::kAdapterManufacturer,
                  .product = sim::kAdapterProduct,
                  .responder = sim::MakeResponder(controller)});

  // The two `demoSettings` lambdas capture `controller` by reference, so it has to be declared
  // before the environment and outlive the run.
  cli::Environment environment{.adapters = *adapters,
                               .demo = demo,
                               .clock = clock,
                               .in = std::cin,
                               .out = std::cout,
                               .err = std::cerr,
                               .errIsTerminal = ErrIsTerminal(),
                               .interrupted = cli::Interrupted,
                               .writeStopped = cli::WriteStopRequested,
                               .demoSettings = {.read = [&] { return controller.Settings(); },
                                                .restore = [&](const protocol::TSettingsBlock& block) {
                                                  controller.RestoreSettings(block);
                                                }}};
  // Leaves out the program name: `uvra-cli calibrate --write` passes on "calibrate" and "--write".
  return cli::Run(std::vector<std::string>(argv + 1, argv + argc), environment);
}
