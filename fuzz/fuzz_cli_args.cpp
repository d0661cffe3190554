// uvra-cli's argument vector: any words in any order, run against a simulated
// adapter (and the simulated --demo controller) on a manual clock, so that
// waits cost nothing. Whatever the words, the program ends with one of its
// four exit statuses, says every failure, and sends nothing to a controller
// when it refuses its input.
//
// Input: the arguments, each ended by a NUL byte; an empty argument ends the
// list, and what follows is standard input (for `settings write -`).
// Arguments that could write files (-o, --output) or name paths are not run:
// the fuzzer must not touch the machine it runs on.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/exit_status.h"
#include "cli/run.h"
#include "fuzz_input.h"
#include "link/usb.h"
#include "platform/clock.h"
#include "sim/controller_model.h"
#include "sim/simulated_bus.h"

namespace {

// A simulated adapter with a controller behind it that counts the commands it is sent.
struct Controller {
  explicit Controller(platform::Clock& clock) : bus(clock) {
    bus.AddDevice({sim::kAdapterPath, {USB::AdapterVendorID, USB::AdapterProductID}, sim::kAdapterManufacturer,
                   sim::kAdapterProduct, [this](std::span<const std::uint8_t, 64> command) {
                     ++commands;
                     return model.HandleCommand(command);
                   }});
  }
  sim::SimulatedBus bus;
  sim::ControllerModel model;
  int commands = 0;
};

// Could the words make the program write a file, or read one outside the working directory?
bool TouchesFiles(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg.find('/') != std::string::npos) return true;
    if (arg.starts_with("--o")) return true;                                   // --output, --output=FILE
    if (arg.starts_with('-') && !arg.starts_with("--") && arg.find('o') != std::string::npos) return true;  // -o, -qo
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args;
  std::size_t start = 0;
  std::string standardInput;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find('\0', start);
    if (end == std::string::npos) {
      args.push_back(bytes.substr(start));
      break;
    }
    if (end == start) {
      standardInput = bytes.substr(end + 1);
      break;
    }
    args.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  if (TouchesFiles(args)) return 0;

  platform::ManualClock clock;
  Controller adapter(clock);
  Controller demo(clock);
  std::istringstream in(standardInput);
  std::ostringstream out;
  std::ostringstream err;
  int asked = 0;
  cli::Environment environment{
      .adapters = adapter.bus,
      .demo = demo.bus,
      .clock = clock,
      .wallClock = [] { return std::chrono::system_clock::time_point{}; },
      .in = in,
      .out = out,
      .err = err,
      // Ctrl-C comes soon, so that a watch ends.
      .interrupted = [&asked] { return ++asked > 20; },
      // No bench log unless the arguments name one.
      .variables = [](const char* name) -> std::optional<std::filesystem::path> {
        if (std::string_view(name) == "UVRA_LOG") return std::filesystem::path("off");
        return std::nullopt;
      },
  };
  const protocol::TSettingsBlock adapterBefore = adapter.model.Settings();
  const protocol::TSettingsBlock demoBefore = demo.model.Settings();

  const int status = cli::Run(args, environment);

  fuzz::Check(status == cli::kDone || status == cli::kControllerFailure || status == cli::kBadInput ||
                  status == cli::kNoAdapter,
              "uvra-cli ended with an exit status it does not document");
  if (status != cli::kDone) fuzz::Check(!err.str().empty(), "uvra-cli failed without saying why");
  if (status == cli::kBadInput || status == cli::kNoAdapter) {
    fuzz::Check(adapter.commands == 0 && demo.commands == 0, "uvra-cli refused its input but sent commands");
  }
  if (status != cli::kDone && status != cli::kControllerFailure) {
    fuzz::Check(adapter.model.Settings().bytes == adapterBefore.bytes && demo.model.Settings().bytes == demoBefore.bytes,
                "settings changed in a run that sent nothing");
  }
  return 0;
}
