#pragma once
// The check after a calibration in one short plain line, for the window's
// status bar, while it takes its readings (of how many) and once it has ended:
//   "Calibration check running: 3 of 10"
//   "Calibration check passed"
//   "Calibration check failed: cells 1-2 off, battery unstable"
//   "Calibration check could not run: no status reply for 10 polls"
// and nothing while no check has run.

#include <string>

#include "model/calibration/calibration_follow_up.h"

namespace model {

std::string CheckProgressLine(const CheckProgress& progress);

// What the line leaves out: every quantity's error against the meter once a
// result is in (CheckSummary); otherwise the line again.
std::string CheckProgressDetail(const CheckProgress& progress);

}  // namespace model
