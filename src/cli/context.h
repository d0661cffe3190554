#pragma once
// What a subcommand is run with: the global options as given and the
// adapters they choose, and, for the check before the run, the part of it
// that touches no adapter.

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include "cli/environment.h"
#include "cli/output/standard_output.h"
#include "platform/hid_backend.h"

namespace cli {

// --format.
enum class Format { Text, Json, Csv, Influx, Prometheus };

// The bench log this run writes and the log subcommands read: --log FILE,
// UVRA_LOG, or the default file (demo.sqlite3 with --demo).
struct LogTarget {
  std::optional<std::filesystem::path> file;  // none: logging is off
  std::string off;                            // why there is none, for messages: "--no-log", ...
};

// What a subcommand's Check sees: no adapter, so that a refusal sends nothing.
struct CheckContext {
  Format format = Format::Text;
  std::istream& in;  // standard input, where `settings write -` reads its file
  const LogTarget& log;
};

// What a subcommand's Run sees.
struct Context {
  Environment& environment;
  platform::HidBackend& adapters;  // the real or the simulated ones, narrowed to --device
  Format format = Format::Text;
  bool quiet = false;
  std::optional<std::string> device;
  LogTarget log;
  OutputLoss output;  // what became of environment.out
};

}  // namespace cli
