#pragma once
// Whether voltages measured with a meter can be the ones the controller
// reads. A calibration corrects a front end's gain by a few percent, so a
// measured value far from the controller's own reading of the same cells is
// a slip (the values in another order, millivolts, a typo), not a
// correction: the front ends ask or refuse before it becomes a factor.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "model/calibration/stack_readings.h"
#include "protocol/status_block.h"

namespace model {

// How far, in percent of the controller's reading, a measured value may lie
// from it unless the technician says otherwise.
inline constexpr double kDefaultMaxDeviationPercent = 10.0;

// "cell 1", "cells 1 and 2", "cells 1 to 3", "the battery".
const char* StackName(std::size_t stack);

enum class LikelyCause {
  Order,       // near the reading of another stack
  Millivolts,  // a thousand times the reading
  Typo,        // neither
};

struct ImplausibleValue {
  std::size_t stack = 0;
  double measured = 0.0;
  double reading = 0.0;
  double deviationPercent = 0.0;
  LikelyCause cause = LikelyCause::Typo;
  std::size_t nearStack = 0;  // for Order: the stack whose reading it is near
  double nearReading = 0.0;   // and that reading
};

// The measured values that lie more than `maxPercent` from the controller's
// reading of the same stack, in stack order. A stack whose reading is zero or
// not a finite number is not judged: there is nothing to compare with (no
// status block yet), and the calculation says what it makes of it.
std::vector<ImplausibleValue> ImplausibleMeasurements(const StackVoltages& measured, const StackVoltages& readings,
                                                      double maxPercent);

// "13.2 V is 300 % off the controller's reading of cell 1, 3.3 V: in the
// wrong order? It is near the reading of the battery, 13.2 V", with the
// locale's `separator`.
std::string DescribeImplausible(const ImplausibleValue& value, char separator);

}  // namespace model
