// uvra-cli calibrate: new calibration factors from voltages measured with a
// meter, by the window's arithmetic, from the factors the controller held.

#include <cstdio>
#include <optional>

#include "cli/commands.h"
#include "cli/connection.h"
#include "cli/exit_status.h"
#include "cli/settings_write.h"
#include "model/calibration.h"
#include "model/measured_plausibility.h"
#include "platform/float_arith.h"
#include "platform/number_text.h"

namespace cli {
namespace {

// The controller's reading of the stack that measured voltage k covers:
// cell 1, cells 1 to 2, cells 1 to 3, the battery.
std::array<float, 4> StackReadings(const protocol::TStatusBlock& status) {
  // The sums are formed in double and narrowed to float once each. `s3` starts again from the cell
  // voltages instead of adding to `s2`, which has already been rounded. The fourth value is the
  // battery voltage as the status block gives it, not a sum of cells.
  const float s1 = status.Cell1Voltage();
  const float s2 = static_cast<float>(static_cast<double>(status.Cell2Voltage()) + s1);
  const float s3 = static_cast<float>(static_cast<double>(status.Cell3Voltage()) + status.Cell2Voltage() + s1);
  return {s1, s2, s3, status.BatteryVoltage()};
}

// One line naming the first measured value far from the controller's
// reading, with its likely cause; none when every value is plausible.
std::optional<std::string> ImplausibleMeasured(const std::array<std::string, 4>& measured,
                                               const protocol::TStatusBlock& status, double maxPercent) {
  // Each string must already be known to parse, since the result of `ParseNumber` is dereferenced
  // without a test.
  model::StackVoltages values{};
  for (std::size_t k = 0; k < values.size(); ++k) values[k] = platform::ToDouble(*platform::ParseNumber(measured[k], '.'));
  const auto found = model::ImplausibleMeasurements(values, model::StackReadings(status), maxPercent);
  if (found.empty()) return std::nullopt;
  // `stack` counts from 0, so stack 2 is named V3, as the user typed it.
  const auto name = [](const model::ImplausibleValue& value) { return "V" + std::to_string(value.stack + 1); };
  char limit[32];
  // `%g` drops trailing zeros: a limit of 10.0 reads "10" and 12.5 stays "12.5".
  std::snprintf(limit, sizeof limit, "%g", maxPercent);
  std::string line = "--measured: " + name(found.front()) + " " + model::DescribeImplausible(found.front(), '.') +
                     " (more than " + limit + " % is refused; --max-deviation PERCENT changes it)";
  // Only the first value gets a full description; the others are just named. With V1, V3 and V4
  // off, the line describes V1 and goes on with "; also off: V3, V4".
  if (found.size() > 1) {
    line += "; also off: " + name(found[1]);
    for (std::size_t i = 2; i < found.size(); ++i) line += ", " + name(found[i]);
  }
  return line + "; nothing was written";
}

std::string Fixed(float value) { return platform::FormatFixed(platform::WidenSingleForDisplay(value), 7, 4, '.'); }

}  // namespace

// Reads a status block, then the settings, calculates, prints, and writes only when `write` is
// set. Each earlier step returns on failure, so the controller's settings are untouched unless all
// of them succeeded. `measured` runs from cell 1 up to the whole battery.
int Calibrate(Context& context, const std::array<std::string, 4>& measured, bool write, double maxDeviationPercent) {
  int exitStatus = kDone;
  const auto session = OpenSession(context, exitStatus);
  // `OpenSession` reports through `exitStatus` why there is no session, so that value is passed on
  // as it is.
  if (!session) return exitStatus;

  const Session::StatusOutcome status = session->FreshStatus(kDefaultInterval);
  if (!status.block) {
    Complain(context, "Status not read: " + status.failure);
    return kControllerFailure;
  }
  // Tested before the settings are read, so a mistyped value ends the run after a single status
  // block, with the bad-input status rather than a controller failure.
  if (const auto refusal = ImplausibleMeasured(measured, *status.block, maxDeviationPercent)) {
    Complain(context, *refusal);
    return kBadInput;
  }
  protocol::TSettingsBlock settings;
  const model::SettingsReadOutcome read = session->ReadSettings(settings);
  if (!read.Succeeded()) {
    Complain(context, read.FailureMessage());
    return kControllerFailure;
  }

  // The calculator takes the measured voltages from #4 down to #1.
  const std::array<std::string, 4> fromBattery{measured[3], measured[2], measured[1], measured[0]};
  // `held` has the same order as the calculator's input: index 0 belongs to cell 4 and index 3 to
  // cell 1.
  const FudgeFactorSet held = FudgeFactorsOf(settings);
  const FudgeFactors result = CalculateFudgeFactors(*status.block, fromBattery, '.', held);
  if (result.error) {
    Complain(context, "Calibration not possible: " + *result.error);
    return kControllerFailure;
  }

  // Cell k's factor, k from 1 to 4.
  const std::array<float, 4> oldFactors{held[3], held[2], held[1], held[0]};
  // The result names its factors by cell, so unlike `held` they need no reversing. All three
  // arrays now share the index k, with cell k + 1 at k.
  const std::array<float, 4> newFactors{result.factor1, result.factor2, result.factor3, result.factor4};
  const std::array<float, 4> readings = StackReadings(*status.block);
  std::ostream& out = context.environment.out;
  // JSON is printed even under quiet. The text table is left out only when quiet is combined with
  // a write; without a write the table is the whole result of the run.
  if (context.format == Format::Json) {
    nlohmann::ordered_json cells = nlohmann::ordered_json::array();
    for (std::size_t k = 0; k < 4; ++k) {
      nlohmann::ordered_json cell;
      cell["cell"] = k + 1;
      cell["measured"] = platform::ToDouble(*platform::ParseNumber(measured[k], '.'));
      cell["reading"] = SingleValue(readings[k]);
      cell["old_factor"] = SingleValue(oldFactors[k]);
      cell["new_factor"] = SingleValue(newFactors[k]);
      cells.push_back(cell);
    }
    nlohmann::ordered_json record;
    record["cells"] = cells;
    record["written"] = write;
    out << record.dump(2) << '\n';
  } else if (!context.quiet || !write) {
    out << "Cell  Measured, V  Reading, V  Old factor  New factor\n";
    for (std::size_t k = 0; k < 4; ++k) {
      char line[96];
      std::snprintf(line, sizeof line, "%-4zu  %11s  %10s  %10s  %10s\n", k + 1,
                    platform::FormatFixed(*platform::ParseNumber(measured[k], '.'), 7, 4, '.').c_str(),
                    Fixed(readings[k]).c_str(), Fixed(oldFactors[k]).c_str(), Fixed(newFactors[k]).c_str());
      out << line;
    }
  }
  // Puts the old and new factors out before the write begins, so they can be seen even if it is
  // cut short.
  out.flush();
  if (!write) return kDone;

  // Starts as a copy of the block just read, so that only the four factors differ and every other
  // setting goes back unchanged. `settings` keeps the old state, which `WriteVerified` takes
  // beside the new one.
  protocol::TSettingsBlock wanted = settings;
  wanted.SetFudgeFactor1(result.factor1);
  wanted.SetFudgeFactor2(result.factor2);
  wanted.SetFudgeFactor3(result.factor3);
  wanted.SetFudgeFactor4(result.factor4);
  return WriteVerified(context, *session, settings, wanted);
}

}  // namespace cli
