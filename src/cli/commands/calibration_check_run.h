#pragma once
// The check after `calibrate --write` on the command line: fresh status
// blocks, one per poll interval, compared with the meter values, and the
// check's table for people.

#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "cli/context.h"
#include "cli/device/session.h"
#include "model/calibration/calibration_check.h"

namespace cli {

struct CheckRun {
  std::optional<model::CheckResult> result;  // set once every sample came
  std::optional<std::string> stopped;        // otherwise why the check ended early
};

// Takes `samples` blocks, each requested after the write, one poll interval
// apart, and judges them by `toleranceMillivolts`; a failed poll or Ctrl-C
// ends it early. `polled` is told of every poll (for the bench log).
CheckRun RunCalibrationCheck(Context& context, Session& session, const model::StackVoltages& meter,
                             std::size_t samples, double toleranceMillivolts,
                             const std::function<void(const Session::StatusOutcome&)>& polled = {});

// The check as a small table: each quantity's meter value, mean reading,
// error, spread and result.
void WriteCheckTable(std::ostream& out, const model::CheckResult& result);

}  // namespace cli
