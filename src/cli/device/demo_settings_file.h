#pragma once
// The settings of the simulated controller behind --demo, kept between runs
// in demo-controller.json in the user's state folder (beside the demo's bench
// log), so that a `settings set` in one run shows in the next `settings read`.

#include <filesystem>
#include <functional>
#include <optional>

#include "cli/environment.h"

namespace cli {

// Where the demo controller's settings are kept; nothing when no state
// folder is known.
std::optional<std::filesystem::path> DemoSettingsFile(const store::EnvironmentLookup& variables);

// Runs `run` on the demo controller with the settings kept by the last run,
// and keeps its settings afterwards when they changed. A kept file that
// cannot be read, or a change that cannot be kept, is said in one line on
// standard error and leaves the run's own outcome alone. Returns what `run` returned.
int RunWithKeptDemoSettings(Environment& environment, const std::function<int()>& run);

}  // namespace cli
