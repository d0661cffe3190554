#include "model/settings/settings_rules.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "model/settings/settings_texts.h"
#include "platform/float_arith.h"
#include "platform/number_text.h"

namespace model {
namespace {

// Rows 0 to 11 of the settings table.
constexpr std::size_t kWarningVoltageRow = 0;
constexpr std::size_t kFaultVoltageRow = 1;
constexpr std::size_t kSafeVoltageRow = 2;
constexpr std::size_t kBalanceDifferenceRow = 3;
constexpr std::size_t kWarningTemperatureRow = 4;
constexpr std::size_t kFaultTemperatureRow = 5;
constexpr std::size_t kMinDurationRow = 6;
constexpr std::size_t kMaxDurationRow = 7;
constexpr std::size_t kFirstFactorRow = 8;
constexpr std::size_t kLastFactorRow = 11;

std::string Label(std::size_t row) { return kSettingsRowLabels[row]; }

float SingleOf(const protocol::TSettingsBlock& block, std::size_t row) {
  return protocol::ReadSingle(block.bytes, protocol::kSettingsRows[row].offset);
}

// The value as the table shows it; a value other than zero that the table's
// four decimals show as zero is written in full, so that a message never
// calls 0.0000 negative.
std::string ValueText(float value, char separator) {
  std::string text = platform::FormatFixed(platform::WidenSingleForDisplay(value), 7, 4, separator);
  if (value == 0.0f || !std::isfinite(value) || text.find_first_of("123456789") != std::string::npos) return text;
  std::array<char, 32> buffer{};
  const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  text.assign(buffer.data(), written.ptr);
  for (char& c : text) {
    if (c == '.') c = separator;
  }
  return text;
}

std::string IntegerText(std::uint32_t value) { return platform::FormatInteger(value); }

class RuleCheck {
 public:
  RuleCheck(const protocol::TSettingsBlock& block, char separator) : block_(block), separator_(separator) {}

  // A voltage row: a finite number, zero or more. The value, when it is one.
  std::optional<float> Voltage(std::size_t row) {
    const float value = SingleOf(block_, row);
    if (!Finite(row, value)) return std::nullopt;
    if (value < 0.0f) {
      Break(rules::kNegativeVoltage, Label(row) + " is " + ValueText(value, separator_) +
                                         ", and a voltage is never negative");
      return std::nullopt;
    }
    return value;
  }

  // A calibration factor row: a finite number above zero, since the
  // controller multiplies every reading of its cell by it.
  void Factor(std::size_t row) {
    const float value = SingleOf(block_, row);
    if (!Finite(row, value)) return;
    if (value <= 0.0f) {
      Break(rules::kFactorAboveZero, Label(row) + " is " + ValueText(value, separator_) +
                                         ", and a calibration factor must be above zero");
    }
  }

  // A cell must pass the warning before it reaches the fault, and what is
  // safe lies below both.
  void CellVoltageOrder(std::optional<float> safe, std::optional<float> warning, std::optional<float> fault) {
    const bool inOrder = (!safe || !warning || *safe <= *warning) && (!warning || !fault || *warning <= *fault) &&
                         (!safe || !fault || *safe <= *fault);
    if (inOrder) return;
    std::string values;
    const auto add = [&](std::size_t row, std::optional<float> value) {
      if (!value) return;
      values += (values.empty() ? "" : ", ") + Label(row) + " " + ValueText(*value, separator_);
    };
    add(kSafeVoltageRow, safe);
    add(kWarningVoltageRow, warning);
    add(kFaultVoltageRow, fault);
    Break(rules::kCellVoltageOrder,
          "the cell voltages must rise from safe to warning to fault, but they are " + values);
  }

  // No two cells can differ by more than a whole cell holds at its fault
  // voltage: such a difference never starts a balancing cycle.
  void BalancingDifference(std::optional<float> difference, std::optional<float> fault) {
    if (!difference || !fault || *difference <= *fault) return;
    Break(rules::kBalancingDifference, Label(kBalanceDifferenceRow) + " is " + ValueText(*difference, separator_) +
                                           ", larger than a whole cell at its " + Label(kFaultVoltageRow) + " of " +
                                           ValueText(*fault, separator_));
  }

  // The lower of two limits (`lowRow`) above the higher one (`highRow`).
  void IntegerOrder(std::string_view rule, std::size_t lowRow, std::uint32_t low, std::size_t highRow,
                    std::uint32_t high, const std::string& why) {
    if (low <= high) return;
    Break(rule, Label(lowRow) + " is " + IntegerText(low) + ", above " + Label(highRow) + " " + IntegerText(high) +
                    ": " + why);
  }

  std::vector<BrokenSettingsRule> Broken() && { return std::move(broken_); }

 private:
  bool Finite(std::size_t row, float value) {
    if (std::isfinite(value)) return true;
    Break(rules::kNotANumber, Label(row) + " is " + ValueText(value, separator_) + ", not a finite number");
    return false;
  }

  void Break(std::string_view rule, std::string text) { broken_.push_back({rule, std::move(text)}); }

  const protocol::TSettingsBlock& block_;
  char separator_;
  std::vector<BrokenSettingsRule> broken_;
};

}  // namespace

std::vector<BrokenSettingsRule> BrokenSettingsRules(const protocol::TSettingsBlock& block, char separator) {
  RuleCheck check(block, separator);
  // A value that breaks a rule of its own takes no part in the rules between
  // rows: one mistake, one message.
  const std::optional<float> warning = check.Voltage(kWarningVoltageRow);
  const std::optional<float> fault = check.Voltage(kFaultVoltageRow);
  const std::optional<float> safe = check.Voltage(kSafeVoltageRow);
  const std::optional<float> difference = check.Voltage(kBalanceDifferenceRow);
  check.CellVoltageOrder(safe, warning, fault);
  check.BalancingDifference(difference, fault);
  check.IntegerOrder(rules::kTemperatureOrder, kWarningTemperatureRow, block.bytes[protocol::TSettingsBlock::kWarningTemperature],
                     kFaultTemperatureRow, block.bytes[protocol::TSettingsBlock::kFaultTemperature],
                     "a warning must come no later than the fault");
  check.IntegerOrder(rules::kBalancingDurationOrder, kMinDurationRow,
                     block.bytes[protocol::TSettingsBlock::kMinBalancingDuration], kMaxDurationRow,
                     block.MaxBalancingDuration(), "no cycle can last at least the one and at most the other");
  for (std::size_t row = kFirstFactorRow; row <= kLastFactorRow; ++row) check.Factor(row);
  return std::move(check).Broken();
}

}  // namespace model
