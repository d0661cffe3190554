#include "cli/run.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "cli/commands/commands.h"
#include "cli/device/one_device_backend.h"
#include "cli/exit_status.h"
#include "cli/output/file_io.h"
#include "cli/publish/publish_command.h"
#include "cli/settings/settings_view.h"
#include "cli/version.h"
#include "model/calibration/measured_plausibility.h"
#include "model/settings/cell_values.h"
#include "platform/line_append.h"
#include "platform/number_text.h"

namespace cli {
namespace {

constexpr const char* kDescription =
    "uvra-cli - the N-ORBE QL5 battery controller from the command line: status, settings and calibration";

constexpr const char* kFooter =
    "Subcommands in full:\n"
    "  uvra-cli list\n"
    "  uvra-cli status [--watch] [--interval SECONDS] [--count N] [--format text|json|csv|influx|prometheus]\n"
    "                 [-o FILE]   (prometheus: FILE replaced whole with each block)\n"
    "  uvra-cli settings read [--format text|json] [-o FILE]\n"
    "  uvra-cli settings write FILE|-\n"
    "  uvra-cli settings set KEY=VALUE...\n"
    "  uvra-cli calibrate --measured V1,V2,V3,V4 [--max-deviation PERCENT]\n"
    "                     [--write [--no-check] [--samples N] [--tolerance MV]]\n"
    "                     [--record FILE [--operator TEXT] [--meter TEXT]]\n"
    "  uvra-cli records FILE [--format text|csv|json]\n";

constexpr const char* kFooterNotes =
    "uvra-cli SUBCOMMAND --help lists a subcommand's own options.\n"
    "Global options may follow the subcommand. Numbers are written and read with a full stop.\n"
    "\n"
    "Exit status:\n"
    "  0  done (a settings write also verified by reading it back)\n"
    "  1  controller or link failure: no reply, settings not read or not stored as sent,\n"
    "     the adapter cannot be opened or is in use by another program; a calibration\n"
    "     whose check failed or did not complete (its factors stay written)\n"
    "  2  bad input or usage; nothing was sent to the controller\n"
    "  3  no adapter found\n";

constexpr const char* kStatusFooter =
    "With --format json every block is one compact JSON object on a line of its own (JSON Lines),\n"
    "one block or many alike; --format csv writes one header line, then one line per block.\n";

constexpr const char* kSettingsKeysFooter =
    "Settings keys (or give the label as the window shows it):\n"
    "  warning_cell_voltage, fault_cell_voltage, safe_cell_voltage, balance_voltage_difference (volts);\n"
    "  warning_temperature, fault_temperature (degrees Celsius, 0 to 255);\n"
    "  min_balancing_duration (seconds, 0 to 255), max_balancing_duration (seconds, 0 to 65535);\n"
    "  fudge_factor_1 to fudge_factor_4 (calibration factors of cells 1 to 4).\n"
    "A value that does not parse or does not fit its setting is refused and nothing is sent.\n"
    "A write reads the controller's settings first, so settings not given keep their values,\n"
    "and reads them back afterwards: any setting not stored as sent is named.\n";

constexpr const char* kSettingsReadFooter =
    "In JSON, \"row\" counts the settings from 0 to 11 (the window's rows 1 to 12, counted from the top).\n";

constexpr const char* kCalibrateFooter =
    "V1 is cell 1, V2 cells 1 to 2, V3 cells 1 to 3, V4 the whole battery, as a meter reads them.\n"
    "Each new factor is measured / reading x the factor the controller holds. A measured value\n"
    "more than 10 % (--max-deviation) from the controller's reading of the same cells is refused,\n"
    "naming the likely slip (the values in another order, millivolts, a typo); nothing is written.\n"
    "After --write, N fresh status blocks (default 10) are compared with the meter values: each\n"
    "mean reading must lie within the tolerance (default 5 mV), and so must the readings' spread.\n"
    "--record appends one JSON line per calibration to FILE; records lists them.\n";

// A usage error: said in one line, exit status 2.
struct UsageError {
  std::string message;
};

// --measured V1,V2,V3,V4: four positive voltages with a full stop.
std::array<std::string, 4> ParseMeasured(const std::string& list) {
  std::array<std::string, 4> measured;
  std::stringstream stream(list);
  std::string item;
  std::size_t count = 0;
  while (std::getline(stream, item, ',')) {
    if (count == measured.size()) throw UsageError{"--measured takes four voltages, V1,V2,V3,V4"};
    const auto value = platform::ParseNumber(item, '.');
    if (!value || !std::isfinite(static_cast<double>(*value)) || *value <= 0) {
      throw UsageError{"--measured: \"" + item + "\" is not a voltage (a positive number, e.g. 3.301)"};
    }
    if (model::TooLargeForAVoltage(*value)) throw UsageError{"--measured: \"" + item + "\" is too large for a voltage"};
    measured[count++] = item;
  }
  if (count != measured.size() || (!list.empty() && list.back() == ','))
    throw UsageError{"--measured takes four voltages, V1,V2,V3,V4"};
  return measured;
}

std::chrono::milliseconds ParseInterval(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0 || seconds > 86400) {
    throw UsageError{"--interval takes seconds from 0 to 86400"};
  }
  return std::chrono::milliseconds(std::llround(seconds * 1000));
}

}  // namespace

int Run(const std::vector<std::string>& args, Environment& environment) {
  CLI::App app{kDescription, "uvra-cli"};
  app.set_version_flag("--version", std::string("uvra-cli ") + kVersion);
  app.require_subcommand(1);
  app.fallthrough();

  std::optional<std::string> device;
  bool demo = false;
  bool quiet = false;
  std::string format = "text";
  app.add_option("--device", device, "the adapter at this device path (default: the first found; see list)");
  app.add_flag("--demo", demo, "a simulated controller instead of an adapter");
  app.add_option("--format", format, "output: text or json; csv for status and records; influx or prometheus for status")
      ->check(CLI::IsMember({"text", "json", "csv", "influx", "prometheus"}));
  app.add_flag("-q,--quiet", quiet, "no progress bar and no confirmations; data and errors only");

  auto* list = app.add_subcommand("list", "every adapter present: device path, vendor:product, manufacturer, product");

  StatusOptions statusOptions;
  double intervalSeconds = 0.8;
  unsigned long count = 0;
  auto* status = app.add_subcommand("status", "the controller's status block: the twelve rows of the window");
  status->add_flag("-w,--watch", statusOptions.repeat, "one block per interval until Ctrl-C (JSON: one object a line)");
  status->add_option("-i,--interval", intervalSeconds, "seconds between blocks (default 0.8)");
  auto* countOption = status->add_option("-n,--count", count, "stop after N blocks (JSON: one object a line)")->check(CLI::Range(1ul, 1000000000ul));
  status->add_option("-o,--output", statusOptions.outputFile,
                     "--format prometheus: write to FILE, replacing it whole (for node_exporter's textfile collector)");

  auto* settings = app.add_subcommand("settings", "the controller's settings block");
  settings->require_subcommand(1);
  std::optional<std::string> outputFile;
  auto* settingsRead = settings->add_subcommand("read", "the twelve settings with their labels and the 47 raw bytes");
  settingsRead->add_option("-o,--output", outputFile, "write to FILE instead of standard output");
  std::string inputFile;
  auto* settingsWrite = settings->add_subcommand(
      "write", "write the settings in FILE (JSON as 'settings read --format json' writes it; - for standard input); "
               "settings not in FILE keep the controller's values");
  settingsWrite->add_option("FILE", inputFile, "the settings file")->required();
  std::vector<std::string> assignments;
  auto* settingsSet = settings->add_subcommand(
      "set", "set single settings by key or label, e.g. warning_cell_voltage=3.9; the others keep their values");
  settingsSet->add_option("KEY=VALUE", assignments, "settings to set")->required()->expected(1, -1);

  std::string measuredList;
  CalibrateOptions calibrateOptions;
  bool noCheck = false;
  auto* calibrate = app.add_subcommand(
      "calibrate", "new calibration factors from voltages measured with a meter (cell 1, cells 1-2, cells 1-3, battery)");
  calibrate->add_option("--measured", measuredList, "V1,V2,V3,V4 in volts")->required();
  calibrate->add_flag("--write", calibrateOptions.write, "write the new factors to the controller, verified, then check them");
  calibrate->add_option("--max-deviation", calibrateOptions.maxDeviationPercent,
                        "PERCENT: refuse a measured value further than this from the controller's reading (default 10)");
  calibrate->add_flag("--no-check", noCheck, "skip the check against the meter values after the write");
  calibrate->add_option("--samples", calibrateOptions.checkSamples, "status blocks the check takes (default 10)")
      ->check(CLI::Range(std::size_t{1}, std::size_t{1000}));
  calibrate->add_option("--tolerance", calibrateOptions.toleranceMillivolts,
                        "largest error and spread the check accepts, in mV (default 5)")
      ->check(CLI::Range(0.001, 1000.0));
  calibrate->add_option("--record", calibrateOptions.recordFile, "append the calibration to FILE as one JSON line");
  calibrate->add_option("--operator", calibrateOptions.operatorName, "who calibrated, for the record");
  calibrate->add_option("--meter", calibrateOptions.meter, "the meter used (make, model, serial), for the record");

  std::string recordsFile;
  auto* records = app.add_subcommand("records", "the calibrations a --record file holds, one line each");
  records->add_option("FILE", recordsFile, "the record file")->required();

  PublishCommand publish(app);

  // Each subcommand has its own footer: set after they exist, since a
  // subcommand takes its parent's footer when it is made.
  app.footer(std::string(kFooter) + PublishCommand::UsageLines() + kFooterNotes);
  list->footer("");
  status->footer(kStatusFooter);
  settings->footer("");
  settingsRead->footer(kSettingsReadFooter);
  settingsWrite->footer(kSettingsKeysFooter);
  settingsSet->footer(kSettingsKeysFooter);
  calibrate->footer(kCalibrateFooter);
  records->footer("");

  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp& help) {
    return app.exit(help, environment.out, environment.err);
  } catch (const CLI::CallForVersion& version) {
    return app.exit(version, environment.out, environment.err);
  } catch (const CLI::ParseError& error) {
    std::string message = error.what();
    // An unknown subcommand is left over rather than named by the parser.
    const auto leftOver = app.remaining();
    if (!leftOver.empty()) message = "unknown subcommand or argument \"" + leftOver.front() + "\"";
    environment.err << "uvra-cli: " << (message.empty() ? error.get_name() : message)
                    << " (uvra-cli --help for the usage)\n";
    return kBadInput;
  }

  try {
    const std::map<std::string, Format> formats{{"text", Format::Text},     {"json", Format::Json},
                                                {"csv", Format::Csv},       {"influx", Format::Influx},
                                                {"prometheus", Format::Prometheus}};
    const Format chosen = formats.at(format);
    if (chosen == Format::Csv && !status->parsed() && !records->parsed()) {
      throw UsageError{"--format csv is for status and records only"};
    }
    if ((chosen == Format::Influx || chosen == Format::Prometheus) && !status->parsed()) {
      throw UsageError{"--format " + format + " is for status only"};
    }
    if (statusOptions.outputFile && chosen != Format::Prometheus) {
      throw UsageError{"status -o FILE is for --format prometheus"};
    }
    if (publish.Given()) {
      if (const auto fault = publish.Check(ParseInterval)) throw UsageError{*fault};
    }

    // Everything given is checked before the adapter is opened: bad input sends nothing.
    Changes changes;
    if (settingsWrite->parsed()) {
      SettingsFile file;
      if (inputFile == "-") {
        file = ReadSettingsFile(environment.in, "standard input");
      } else {
        std::string error;
        const std::optional<std::string> content = ReadWholeFile(inputFile, error);
        if (!content) throw UsageError{error};
        std::istringstream stream(*content);
        file = ReadSettingsFile(stream, inputFile);
      }
      if (!file.error.empty()) throw UsageError{file.error};
      changes = file.changes;
    }
    if (settingsSet->parsed()) {
      const SettingsFile given = ReadSettingAssignments(assignments);
      if (!given.error.empty()) throw UsageError{given.error};
      changes = given.changes;
    }
    if (calibrate->parsed()) {
      calibrateOptions.measured = ParseMeasured(measuredList);
      calibrateOptions.check = !noCheck;
      const double maxDeviation = calibrateOptions.maxDeviationPercent;
      if (!std::isfinite(maxDeviation) || maxDeviation <= 0) throw UsageError{"--max-deviation takes a percentage above 0"};
      if ((calibrateOptions.operatorName || calibrateOptions.meter) && !calibrateOptions.recordFile) {
        throw UsageError{"--operator and --meter go into the record: give --record FILE too"};
      }
      if (calibrateOptions.recordFile) {
        if (const auto failure = platform::CheckAppendable(*calibrateOptions.recordFile)) {
          throw UsageError{"cannot write the record file " + *calibrateOptions.recordFile + ": " + *failure};
        }
      }
    }
    if (status->parsed()) {
      statusOptions.interval = ParseInterval(intervalSeconds);
      if (*countOption) {
        statusOptions.count = count;
        statusOptions.repeat = true;
      }
    }

    platform::HidBackend& chosenBackend = demo ? environment.demo : environment.adapters;
    std::unique_ptr<OneDeviceBackend> narrowed;
    if (device) narrowed = std::make_unique<OneDeviceBackend>(chosenBackend, *device);
    Context context{environment, narrowed ? *narrowed : chosenBackend, chosen, quiet, device};

    if (list->parsed()) return ListAdapters(context);
    if (status->parsed()) return ShowStatus(context, statusOptions);
    if (settingsRead->parsed()) return ReadSettings(context, outputFile);
    if (settingsWrite->parsed() || settingsSet->parsed()) return WriteSettings(context, changes);
    if (calibrate->parsed()) return Calibrate(context, calibrateOptions);
    if (records->parsed()) return ListRecords(context, recordsFile);
    if (publish.Given()) return publish.Run(context);
  } catch (const UsageError& error) {
    environment.err << "uvra-cli: " << error.message << '\n';
    return kBadInput;
  }
  std::string given;
  for (const std::string& arg : args) given += (given.empty() ? "" : " ") + arg;
  environment.err << "uvra-cli: no subcommand in \"" << given << "\" (uvra-cli --help for the usage)\n";
  return kBadInput;
}

}  // namespace cli
