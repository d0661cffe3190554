#pragma once
// The four stacks of cells a meter measures during a calibration: 0 is cell 1,
// 1 cells 1 and 2, 2 cells 1 to 3, 3 the whole battery.

#include <array>
#include <cstddef>

#include "protocol/status_block.h"

namespace model {

inline constexpr std::size_t kStackCount = 4;
using StackVoltages = std::array<double, kStackCount>;

// The controller's readings of the four stacks: its cell voltages summed as
// the calculator sums them, and its battery voltage (not the sum of its cells).
StackVoltages StackReadings(const protocol::TStatusBlock& status);

}  // namespace model
