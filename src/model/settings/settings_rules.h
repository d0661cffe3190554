#pragma once
// Settings that can never be right: values that contradict their own meaning
// (a negative voltage, a calibration factor at or below zero) or each other
// (thresholds out of order, a balancing difference larger than a cell). The
// rules judge a whole block as the controller would hold it after a write,
// so a value typed now is checked against the ones it keeps. They refuse
// only what no controller setup can want; anything merely unusual passes.

#include <string>
#include <string_view>
#include <vector>

#include "protocol/settings_block.h"

namespace model {

// The rules' names, as messages and --force name them.
namespace rules {
inline constexpr std::string_view kNotANumber = "finite_number";
inline constexpr std::string_view kNegativeVoltage = "negative_voltage";
inline constexpr std::string_view kFactorAboveZero = "factor_above_zero";
inline constexpr std::string_view kCellVoltageOrder = "cell_voltage_order";
inline constexpr std::string_view kBalancingDifference = "balancing_difference_within_cell";
inline constexpr std::string_view kTemperatureOrder = "temperature_order";
inline constexpr std::string_view kBalancingDurationOrder = "balancing_duration_order";
}  // namespace rules

struct BrokenSettingsRule {
  std::string_view rule;  // one of the names above
  std::string text;       // what is wrong, in plain words, naming the rows and their values
};

// Every rule that `block` breaks, in the order of the first row each one
// concerns; empty when the block may be written. Values are shown as the
// settings table shows them, with `separator`.
std::vector<BrokenSettingsRule> BrokenSettingsRules(const protocol::TSettingsBlock& block, char separator);

}  // namespace model
