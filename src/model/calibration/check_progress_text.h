#pragma once
// The check after a calibration in one plain line, for the window to show
// while it takes its readings and once it has ended:
//   "Checking the new calibration: 3 of 10 readings"
//   "Calibration check passed: all within 5 mV"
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
