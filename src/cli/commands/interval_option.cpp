/*
 * Offers the interval option in seconds and turns it into whole milliseconds; Check must run after
 * parsing and before Interval is read.
 */
#include "cli/commands/interval_option.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>

namespace cli {

void IntervalOption::AddTo(CLI::App& command) {
  char help[64];
  // Runs before parsing, so seconds_ still holds the default.
  std::snprintf(help, sizeof help, "seconds between blocks (default %g)", seconds_);
  command.add_option("-i,--interval", seconds_, help)->type_name("SECONDS");
}

std::optional<std::string> IntervalOption::Check() {
  // NaN would pass both comparisons, hence isfinite.
  if (!std::isfinite(seconds_) || seconds_ < 0 || seconds_ > 86400) return "--interval takes seconds from 0 to 86400";
  // Rounded to the nearest millisecond: 0.25 gives 250, 0.0004 gives 0.
  interval_ = std::chrono::milliseconds(std::llround(seconds_ * 1000));
  return std::nullopt;
}

}  // namespace cli
