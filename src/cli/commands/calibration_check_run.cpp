/*
 * Compares the controller's readings with the meter values after a calibration was written, and
 * prints the outcome as a table. The run asks for a status block, then alternates between waiting
 * one poll interval and polling, and feeds each block to a `model::CalibrationCheck` until that
 * has enough. It ends with either a result or a reason for stopping, not both. The table takes a
 * finished result, so a caller has to test for one first.
 */
#include "cli/commands/calibration_check_run.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "model/device/exchange.h"
#include "platform/number_text.h"

namespace cli {
namespace {

// "Checking against the meter [####......]  4/10" on one line that each block redraws.
void DrawProgress(std::ostream& err, std::size_t taken, std::size_t wanted) {
  // The carriage return moves back to the line's start, so the next count overwrites this one. The
  // count only grows, so a shorter text never leaves old digits behind.
  err << "\rChecking against the meter " << taken << '/' << wanted;
  if (taken == wanted) err << '\n';
  err.flush();
}

// The verdict, a failure in capitals so that it stands out in the table.
std::string VerdictText(model::CheckVerdict verdict) {
  std::string text = model::VerdictName(verdict);
  if (verdict != model::CheckVerdict::Pass) {
    // `std::toupper` is undefined for negative values, which a plain `char` may hold, hence the
    // cast to `unsigned char`.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return text;
}

}  // namespace

CheckRun RunCalibrationCheck(Context& context, Session& session, const model::StackVoltages& meter,
                             std::size_t samples, double toleranceMillivolts,
                             const std::function<void(const Session::StatusOutcome&)>& polled) {
  Environment& environment = context.environment;
  const bool showProgress = environment.errIsTerminal && !context.quiet;
  model::CalibrationCheck check(meter, samples, toleranceMillivolts);
  CheckRun run;
  // Every block is asked for after the write and its read-back.
  session.RequestStatus();
  while (!check.Complete()) {
    session.WaitUnlessInterrupted(model::kPollInterval, environment.interrupted);
    if (environment.interrupted()) {
      // The progress line has no line break until the last sample, so it is ended here before a
      // message follows.
      if (showProgress) environment.err << '\n';
      run.stopped = "stopped by Ctrl-C after " + std::to_string(check.Taken()) + " of " +
                    std::to_string(check.Wanted()) + " status blocks";
      return run;
    }
    const Session::StatusOutcome outcome = session.Poll();
    // Called before the failure test, so that the caller hears of failed polls too.
    if (polled) polled(outcome);
    // One failed poll ends the check; no verdict is formed from fewer samples than were asked for.
    if (!outcome.block) {
      if (showProgress) environment.err << '\n';
      run.stopped = "status not read: " + outcome.failure;
      return run;
    }
    check.Add(*outcome.block);
    if (showProgress) DrawProgress(environment.err, check.Taken(), check.Wanted());
  }
  run.result = check.Result();
  return run;
}

void WriteCheckTable(std::ostream& out, const model::CheckResult& result) {
  out << "Check: mean of " << result.samples.size() << " status blocks read after the write\n";
  out << "Quantity   Meter, V  Reading, V  Error, mV  Spread, mV  Result\n";
  for (std::size_t k = 0; k < model::kCheckQuantities; ++k) {
    const model::QuantityCheck& q = result.quantities[k];
    // Rounded first, so that a tiny negative error shows as +0.0, not -0.0.
    const double error = std::round(q.errorMillivolts * 10.0) / 10.0;
    char line[128];
    // An error of -0.04 mV rounds to -0.0, which compares equal to 0, so the literal 0.0 is
    // printed instead and `%+9.1f` shows +0.0.
    std::snprintf(line, sizeof line, "%-9s  %8s  %10s  %+9.1f  %10.1f  %s\n", model::kCheckQuantityNames[k],
                  platform::FormatFixed(q.meter, 7, 4, '.').c_str(), platform::FormatFixed(q.mean, 7, 4, '.').c_str(),
                  error == 0 ? 0.0 : error, q.spreadMillivolts, VerdictText(q.verdict).c_str());
    out << line;
  }
}

}  // namespace cli
