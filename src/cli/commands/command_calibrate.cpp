// uvra-cli calibrate: new calibration factors from voltages measured with a
// meter, by the window's arithmetic, from the factors the controller held.

#include <CLI/CLI.hpp>

#include <array>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "cli/commands/calibration_check_run.h"
#include "cli/commands/commands.h"
#include "cli/complain.h"
#include "cli/exit_status.h"
#include "cli/log/run_log.h"
#include "cli/output/calibration_record.h"
#include "cli/output/standard_output.h"
#include "cli/settings/write_verified.h"
#include "model/calibration/calibration.h"
#include "model/calibration/calibration_check.h"
#include "model/calibration/measured_plausibility.h"
#include "model/device/exchange.h"
#include "model/settings/cell_values.h"
#include "model/text/json_number.h"
#include "platform/float_arith.h"
#include "platform/line_append.h"
#include "platform/number_text.h"

namespace cli {
namespace {

// The defaults of 10 %, 10 blocks and 5 mV are written out here and again in the option help,
// while the values that take effect are the initializers in `CalibrateOptions`. A change to one
// needs the others changed too.
constexpr const char* kCalibrateFooter =
    "V1 is cell 1, V2 cells 1 to 2, V3 cells 1 to 3, V4 the whole battery, as a meter reads them.\n"
    "Each new factor is measured / reading x the factor the controller holds. A measured value\n"
    "more than 10 % (--max-deviation) from the controller's reading of the same cells is refused,\n"
    "naming the likely slip (the values in another order, millivolts, a typo); nothing is written.\n"
    "After --write, N fresh status blocks (default 10) are compared with the meter values: each\n"
    "mean reading must lie within the tolerance (default 5 mV), and so must the readings' spread.\n"
    "--record appends one JSON line per calibration to FILE; records lists them.\n";

// Most members are bound to parser options in `AddTo`, and their initializers hold when an option
// is not given. `measured` and `check` are not bound: `CalibrateCommand::Check` sets them from the
// raw list and the --no-check flag.
struct CalibrateOptions {
  // Cell 1, cells 1 to 2, cells 1 to 3, the battery, as the meter read them.
  std::array<std::string, 4> measured;
  // Without it the run calculates and reports, but leaves the controller's settings alone.
  bool write = false;
  // After a verified write: fresh status blocks compared with the meter values.
  bool check = true;
  std::size_t checkSamples = 10;
  double toleranceMillivolts = 5.0;
  // A file that gets one JSON line per calibration, with who and what measured.
  std::optional<std::string> recordFile;
  // This and `meter` are accepted only together with `recordFile`; `CalibrateCommand::Check`
  // refuses them otherwise.
  std::optional<std::string> operatorName;
  std::optional<std::string> meter;
  // A measured value further than this from the controller's reading is refused.
  double maxDeviationPercent = 10.0;
};

// The four values of --measured V1,V2,V3,V4: positive voltages with a full
// stop, kept as typed; nothing with the usage error in `error`.
std::optional<std::array<std::string, 4>> ParseMeasured(const std::string& list, std::string& error) {
  // Shared by the two places that find a wrong number of values, so too many and too few give the
  // same message.
  constexpr const char* kFour = "--measured takes four voltages, V1,V2,V3,V4";
  std::array<std::string, 4> measured;
  std::stringstream stream(list);
  std::string item;
  std::size_t count = 0;
  while (std::getline(stream, item, ',')) {
    // Tested before the item is parsed, so a fifth item gives the message about four voltages even
    // if it is not a number. It also keeps `count` within the array.
    if (count == measured.size()) {
      error = kFour;
      return std::nullopt;
    }
    const auto value = platform::ParseNumber(item, '.');
    // The finite test comes on top of the sign test because infinity is above 0 and would pass
    // that one. Zero is refused along with negative values.
    if (!value || !std::isfinite(static_cast<double>(*value)) || *value <= 0) {
      error = "--measured: \"" + item + "\" is not a voltage (a positive number, e.g. 3.301)";
      return std::nullopt;
    }
    if (model::TooLargeForAVoltage(*value)) {
      error = "--measured: \"" + item + "\" is too large for a voltage";
      return std::nullopt;
    }
    measured[count++] = item;
  }
  // `std::getline` yields no empty item after a final comma, so "3.3,6.6,9.9,13.2," counts as
  // four. The look at the last character catches that case.
  if (count != measured.size() || (!list.empty() && list.back() == ',')) {
    error = kFour;
    return std::nullopt;
  }
  return measured;
}

// The controller's reading of the stack that measured voltage k covers:
// cell 1, cells 1 to 2, cells 1 to 3, the battery.
std::array<float, 4> StackReadings(const protocol::TStatusBlock& status) {
  // Takes the same readings the plausibility test uses and narrows them to float, the type in
  // which the table, the JSON and the record carry them.
  const model::StackVoltages stacks = model::StackReadings(status);
  return {static_cast<float>(stacks[0]), static_cast<float>(stacks[1]), static_cast<float>(stacks[2]),
          static_cast<float>(stacks[3])};
}

// One line naming the first measured value far from the controller's
// reading, with its likely cause; none when every value is plausible.
std::optional<std::string> ImplausibleMeasured(const std::array<std::string, 4>& measured,
                                               const protocol::TStatusBlock& status, double maxPercent) {
  model::StackVoltages values{};
  // The dereference relies on `ParseMeasured` having accepted these same strings during
  // `CalibrateCommand::Check`.
  for (std::size_t k = 0; k < values.size(); ++k) values[k] = platform::ToDouble(*platform::ParseNumber(measured[k], '.'));
  const auto found = model::ImplausibleMeasurements(values, model::StackReadings(status), maxPercent);
  if (found.empty()) return std::nullopt;
  // Turns the index from 0 into the name the user typed: stack 0 is V1, stack 3 is V4.
  const auto name = [](const model::ImplausibleValue& value) { return "V" + std::to_string(value.stack + 1); };
  char limit[32];
  std::snprintf(limit, sizeof limit, "%g", maxPercent);
  std::string line = "--measured: " + name(found.front()) + " " + model::DescribeImplausible(found.front(), '.') +
                     " (more than " + limit + " % is refused; --max-deviation PERCENT changes it)";
  // The first value carries the explanation and the rest are only named, the second after "also
  // off:" and later ones after commas. V2, V3 and V4 off gives a description of V2, then "; also
  // off: V3, V4".
  if (found.size() > 1) {
    line += "; also off: " + name(found[1]);
    for (std::size_t i = 2; i < found.size(); ++i) line += ", " + name(found[i]);
  }
  return line + "; nothing was written";
}

// Cell 1 to 4's factors, each Single as its shortest decimal.
nlohmann::json FactorsJson(const std::array<float, 4>& factors) {
  nlohmann::json list = nlohmann::json::array();
  for (const float factor : factors) list.push_back(model::SingleValue(factor));
  return list;
}

std::string Fixed(float value) { return platform::FormatFixed(platform::WidenSingleForDisplay(value), 7, 4, '.'); }

// The check after a verified write: its table, and in plain words whether it
// passed and what to do when it did not. The exit status.
int CheckAgainstMeter(Context& context, Session& session, const CalibrateOptions& options,
                      CalibrationFacts& facts, RunLog& log) {
  // `facts.measured` must be filled before this call; the check compares against those numbers and
  // does not parse the typed text again.
  const model::StackVoltages meter{facts.measured[0], facts.measured[1], facts.measured[2], facts.measured[3]};
  const CheckRun run = RunCalibrationCheck(context, session, meter, options.checkSamples, options.toleranceMillivolts,
                                           [&](const Session::StatusOutcome& outcome) { log.Poll(session, outcome); });
  // Both outcomes are stored before any return, so that the log, the JSON and the record show a
  // failed or stopped check as well as a passed one.
  facts.check = run.result;
  facts.checkStopped = run.stopped;
  std::ostream& out = context.environment.out;
  // An empty result means the run stopped early, and `RunCalibrationCheck` sets `stopped` on each
  // such path, so it can be dereferenced here.
  if (!run.result) {
    Complain(context, "Check not completed: " + *run.stopped + ". The new factors stay written, unchecked.");
    return kControllerFailure;
  }
  const bool text = context.format == Format::Text;
  // The table is for text output only, since in JSON the check becomes part of the one object
  // `Calibrate` prints at the end.
  if (text && !context.quiet) WriteCheckTable(out, *run.result);
  // A failed check does not bring the old factors back. The message says so, and the exit status
  // tells a script that the calibration needs repeating.
  if (!run.result->Passed()) {
    std::string advice = "measure again with the meter, all four values at the same state of the battery";
    // Added only if balancing was seen in the samples, so the advice fits what happened during
    // this check.
    if (run.result->BalancingSeen()) advice += " and not while the controller balances cells";
    Complain(context, "Check FAILED (tolerance " + model::ToleranceText(options.toleranceMillivolts) +
                          "): " + model::CheckFailures(*run.result) + ". The new factors stay written; " + advice +
                          ", and calibrate again.");
    return kControllerFailure;
  }
  if (text && !context.quiet) {
    out << "Check passed: every reading within " << model::ToleranceText(options.toleranceMillivolts) << " of the meter.\n";
  }
  OutputHolds(out, context.output);
  return kDone;
}

// Appends the record; a record that cannot be kept is said, and shown so that it is not lost.
int KeepRecord(Context& context, const std::string& file, const CalibrationFacts& facts) {
  // Dumped without an indent, which keeps the record on one line, and made once so that the file
  // and the error output would get the same text.
  const std::string line = CalibrationRecord(facts).dump();
  if (const auto failure = platform::AppendLine(file, line)) {
    Complain(context, "record not written to " + file + ": " + *failure + "; the record:");
    context.environment.err << line << '\n';
    context.environment.err.flush();
    return kControllerFailure;
  }
  return kDone;
}

// Gathers everything into `facts` while it goes: reading, calculation, write, check, then log,
// JSON and record. Returns before the calculation is complete leave no record line, while a failed
// write or check still reaches the log, the JSON and the record. The exit status is that of the
// first step that failed.
int Calibrate(Context& context, const CalibrateOptions& options) {
  const std::array<std::string, 4>& measured = options.measured;
  RunLog log(context, "calibrate");
  int exitStatus = kDone;
  const auto session = log.Open(exitStatus);
  if (!session) return exitStatus;

  const Session::StatusOutcome status = session->FreshStatus(model::kPollInterval);
  // Logged before the block is tested, so that a failed poll is in the log too.
  log.Poll(*session, status);
  if (!status.block) {
    Complain(context, "Status not read: " + status.failure);
    return kControllerFailure;
  }
  // Comes before the settings are read and before any calculation, so a slip such as values in the
  // wrong order cannot turn into factors.
  if (const auto refusal = ImplausibleMeasured(measured, *status.block, options.maxDeviationPercent)) {
    Complain(context, *refusal);
    return kBadInput;
  }
  protocol::TSettingsBlock settings;
  const model::SettingsReadOutcome read = session->ReadSettings(settings);
  if (!read.Succeeded()) {
    Complain(context, read.FailureMessage());
    return kControllerFailure;
  }
  log.Settings(model::SettingsDirection::Read, settings, "complete");

  // The calculator takes the measured voltages from #4 down to #1.
  const std::array<std::string, 4> fromBattery{measured[3], measured[2], measured[1], measured[0]};
  // Indexed from the battery end like `fromBattery`: `held[0]` is cell 4's factor and `held[3]`
  // cell 1's.
  const model::FudgeFactorSet held = model::FudgeFactorsOf(settings);
  // As the footer puts it, measured / reading x held: a V1 of 3.333 against a reading of 3.300,
  // with a held factor of 1.0, gives about 1.01. Starting from the held factor matters because the
  // reading was made with it.
  const model::FudgeFactors result = model::CalculateFudgeFactors(*status.block, fromBattery, '.', held);
  if (result.error) {
    Complain(context, "Calibration not possible: " + *result.error);
    return kControllerFailure;
  }

  // Cell k's factor, k from 1 to 4.
  const std::array<float, 4> oldFactors{held[3], held[2], held[1], held[0]};
  // These are named by cell and need no reversing, so from here on index k means cell k + 1 in old
  // and new factors alike.
  const std::array<float, 4> newFactors{result.factor1, result.factor2, result.factor3, result.factor4};
  const std::array<float, 4> readings = StackReadings(*status.block);
  CalibrationFacts facts;
  // Taken before the write and the check, so it marks when the factors were calculated, not when
  // the run ended.
  facts.time = context.environment.wallClock();
  const USB::AdapterIdentity& adapter = session->Link().OpenedAdapter();
  facts.adapter = {adapter.path, adapter.manufacturer, adapter.product};
  facts.operatorName = options.operatorName;
  facts.meter = options.meter;
  // The typed text was kept for the calculator and the table; the numbers are needed for the
  // check, the JSON and the record.
  for (std::size_t k = 0; k < 4; ++k) facts.measured[k] = platform::ToDouble(*platform::ParseNumber(measured[k], '.'));
  facts.readingsBefore = readings;
  facts.factorsBefore = oldFactors;
  facts.newFactors = newFactors;
  // Kept apart from `facts.verified`, so that a record can tell a write that failed from one that
  // was not asked for.
  facts.writeAsked = options.write;

  std::ostream& out = context.environment.out;
  // Quiet drops the table only when writing. Without --write the table is the result itself, so it
  // is printed anyway.
  if (context.format == Format::Text && (!context.quiet || !options.write)) {
    // Row k is the stack the meter read (named as the check names it), and
    // the factor of cell k that comes from it.
    out << "Quantity   Measured, V  Reading, V  Factor of  Old factor  New factor\n";
    for (std::size_t k = 0; k < 4; ++k) {
      char line[112];
      std::snprintf(line, sizeof line, "%-9s  %11s  %10s  cell %zu     %10s  %10s\n", model::kCheckQuantityNames[k],
                    platform::FormatFixed(*platform::ParseNumber(measured[k], '.'), 7, 4, '.').c_str(),
                    Fixed(readings[k]).c_str(), k + 1, Fixed(oldFactors[k]).c_str(), Fixed(newFactors[k]).c_str());
      out << line;
    }
    OutputHolds(out, context.output);
  }

  // Set again because `log.Open` was handed this variable; from here it carries the outcome of the
  // write, the check and the record.
  exitStatus = kDone;
  if (options.write) {
    // A copy of the block just read, so that only the four factors change, while `settings` stays
    // as the state before the write.
    protocol::TSettingsBlock wanted = settings;
    wanted.SetFudgeFactor1(result.factor1);
    wanted.SetFudgeFactor2(result.factor2);
    wanted.SetFudgeFactor3(result.factor3);
    wanted.SetFudgeFactor4(result.factor4);
    std::string failure;
    exitStatus = WriteVerified(context, *session, settings, wanted, &failure, log.Report());
    // Only a `kDone` from `WriteVerified` counts as written; any other status leaves `verified`
    // false and keeps the reason in `writeFailure`.
    facts.verified = exitStatus == kDone;
    if (!facts.verified) facts.writeFailure = failure;
    // The check runs only on factors known to be in the controller. Its status replaces the
    // write's, so a failed check ends the run with a failure while "written" stays true.
    if (facts.verified && options.check) exitStatus = CheckAgainstMeter(context, *session, options, facts, log);
  }
  // Every calculation is logged, written or not: its record says which.
  log.Calibrated({{"before", FactorsJson(oldFactors)}, {"after", FactorsJson(newFactors)}, {"written", facts.verified}},
                 CalibrationRecord(facts));

  // In JSON the outcome is printed once it is known: after the write and the check.
  if (context.format == Format::Json) {
    // `ordered_json` keeps keys in the order they are added, so the order of these assignments is
    // the order in the output.
    nlohmann::ordered_json cells = nlohmann::ordered_json::array();
    for (std::size_t k = 0; k < 4; ++k) {
      nlohmann::ordered_json cell;
      cell["cell"] = k + 1;  // whose factor
      cell["quantity"] = model::kCheckQuantityNames[k];  // what "measured" and "reading" are of
      cell["measured"] = facts.measured[k];
      cell["reading"] = model::SingleValue(readings[k]);
      cell["old_factor"] = model::SingleValue(oldFactors[k]);
      cell["new_factor"] = model::SingleValue(newFactors[k]);
      cells.push_back(cell);
    }
    nlohmann::ordered_json record;
    record["cells"] = cells;
    record["written"] = facts.verified;
    if (facts.writeFailure) record["write_failure"] = *facts.writeFailure;
    // Null covers a check that was skipped, not reached or stopped early; "check_stopped" appears
    // only in the last case and tells it apart.
    record["check"] = facts.check ? CheckJson(*facts.check, false) : nullptr;
    if (facts.checkStopped) record["check_stopped"] = *facts.checkStopped;
    out << record.dump(2) << '\n';
    OutputHolds(out, context.output);
  }

  // Done last, so that the line holds the outcome of the write and the check.
  if (options.recordFile) {
    const int recorded = KeepRecord(context, *options.recordFile, facts);
    // A failure to keep the record counts only if all else went well; an earlier failure keeps its
    // own status.
    if (exitStatus == kDone) exitStatus = recorded;
  }
  return exitStatus;
}

// `AddTo` comes first, then the parser fills the bound members, `Check` completes `options_`, and
// `Run` uses them. The parser refers to members of this object, so it must stay in place and alive
// from `AddTo` until parsing is over.
class CalibrateCommand final : public Command {
 public:
  void AddTo(CLI::App& parent) override {
    command_ = parent.add_subcommand(
        "calibrate",
        "new calibration factors from voltages measured with a meter (cell 1, cells 1-2, cells 1-3, battery)");
    // Taken as one string and split later by `ParseMeasured`, so that its errors can quote the
    // wrong item.
    command_->add_option("--measured", measuredList_, "V1,V2,V3,V4 in volts")->required()->type_name("V1,V2,V3,V4");
    command_->add_flag("--write", options_.write,
                       "write the new factors to the controller, verified, then check them");
    command_->add_option("--max-deviation", options_.maxDeviationPercent,
                         "refuse a measured value further than this many percent from the controller's reading "
                         "(default 10)")
        ->type_name("PERCENT");
    command_->add_flag("--no-check", noCheck_, "skip the check against the meter values after the write");
    // At least one block is required, since a mean of none has no value.
    command_->add_option("--samples", options_.checkSamples, "status blocks the check takes (default 10)")
        ->check(CLI::Range(std::size_t{1}, std::size_t{1000}));
    command_->add_option("--tolerance", options_.toleranceMillivolts,
                         "largest error and spread the check accepts, in mV (default 5)")
        ->check(CLI::Range(0.001, 1000.0));
    command_->add_option("--record", options_.recordFile, "append the calibration to FILE as one JSON line");
    command_->add_option("--operator", options_.operatorName, "who calibrated, for the record");
    command_->add_option("--meter", options_.meter, "the meter used (make, model, serial), for the record");
    command_->footer(kCalibrateFooter);
  }
  // Valid only after `AddTo`, which sets `command_`; until then the pointer is null.
  bool Given() const override { return command_->parsed(); }
  std::optional<std::string> Check(const CheckContext&) override {
    std::string error;
    const auto measured = ParseMeasured(measuredList_, error);
    if (!measured) return error;
    options_.measured = *measured;
    // The flag is stated as a negative on the command line and turned round here, so the check is
    // on unless --no-check is given.
    options_.check = !noCheck_;
    const double maxDeviation = options_.maxDeviationPercent;
    // The finite test is needed for NaN, for which `<= 0` is false and which would otherwise be
    // accepted as a limit.
    if (!std::isfinite(maxDeviation) || maxDeviation <= 0) return "--max-deviation takes a percentage above 0";
    if ((options_.operatorName || options_.meter) && !options_.recordFile) {
      return "--operator and --meter go into the record: give --record FILE too";
    }
    if (options_.recordFile) {
      // Tried before the controller is touched, so that a wrong path is refused now and not found
      // after new factors were written.
      if (const auto failure = platform::CheckAppendable(*options_.recordFile)) {
        return "cannot write the record file " + *options_.recordFile + ": " + *failure;
      }
    }
    return std::nullopt;
  }
  int Run(Context& context) override { return Calibrate(context, options_); }

 private:
  CLI::App* command_ = nullptr;
  std::string measuredList_;
  bool noCheck_ = false;
  CalibrateOptions options_;
};

}  // namespace

// Returned through a pointer to the base, so the class itself can stay private to this file.
std::unique_ptr<Command> MakeCalibrateCommand() { return std::make_unique<CalibrateCommand>(); }

}  // namespace cli
