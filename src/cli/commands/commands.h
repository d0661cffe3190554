#pragma once
// The subcommands of uvra-cli, each returning its exit status.

#include <array>
#include <cstddef>
#include <chrono>
#include <optional>
#include <string>

#include "cli/environment.h"
#include "cli/output/output_format.h"
#include "cli/settings/settings_fields.h"

namespace cli {

struct Context {
  Environment& environment;
  platform::HidBackend& adapters;  // the real or the simulated ones, narrowed to --device
  Format format = Format::Text;
  bool quiet = false;
  std::optional<std::string> device;
};

int ListAdapters(Context& context);

struct StatusOptions {
  bool repeat = false;                          // --watch or --count
  std::optional<unsigned long> count;           // blocks to show; none: until interrupted
  std::chrono::milliseconds interval = std::chrono::milliseconds(800);
  std::optional<std::string> outputFile;        // -o: each block replaces FILE whole
};
int ShowStatus(Context& context, const StatusOptions& options);

int ReadSettings(Context& context, const std::optional<std::string>& outputFile);
int WriteSettings(Context& context, const Changes& changes);

struct CalibrateOptions {
  // Cell 1, cells 1 to 2, cells 1 to 3, the battery, as the meter read them.
  std::array<std::string, 4> measured;
  bool write = false;
  // After a verified write: fresh status blocks compared with the meter values.
  bool check = true;
  std::size_t checkSamples = 10;
  double toleranceMillivolts = 5.0;
  // A file that gets one JSON line per calibration, with who and what measured.
  std::optional<std::string> recordFile;
  std::optional<std::string> operatorName;
  std::optional<std::string> meter;
  // A measured value further than this from the controller's reading is refused.
  double maxDeviationPercent = 10.0;
};
int Calibrate(Context& context, const CalibrateOptions& options);

// The calibrations a record file holds, one line each.
int ListRecords(Context& context, const std::string& recordFile);

}  // namespace cli
