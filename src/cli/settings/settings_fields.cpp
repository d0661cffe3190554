/*
 * Turns setting names and typed values into rows, checked values and bytes of a settings block.
 * FindSettingsRow gives the row index, ParseSetting a value or an error for that row, and
 * StoreSetting writes the value into the row's field. The row's kind in protocol::kSettingsRows
 * decides the value's type, both when parsing and when storing.
 */
#include "cli/settings/settings_fields.h"

#include <algorithm>
#include <cctype>

#include "cli/output/message_text.h"
#include "model/settings/settings_texts.h"
#include "platform/float_arith.h"
#include "platform/number_text.h"
#include "protocol/byte_fields.h"

namespace cli {

using protocol::SettingsRow;

// The position is the row number, in step with kSettingsRows and the labels, so the fudge factors
// run from 4 down to 1.
const std::array<const char*, protocol::kSettingsRowCount> kSettingsKeys = {
    "warning_cell_voltage",
    "fault_cell_voltage",
    "safe_cell_voltage",
    "balance_voltage_difference",
    "warning_temperature",
    "fault_temperature",
    "min_balancing_duration",
    "max_balancing_duration",
    "fudge_factor_4",
    "fudge_factor_3",
    "fudge_factor_2",
    "fudge_factor_1",
};

namespace {

std::string Folded(std::string_view text, bool dropUnderscores) {
  std::string folded;
  for (const char c : text) {
    if (dropUnderscores && c == '_') continue;
    // tolower is undefined for a negative char, which a non-ASCII byte may be, hence the cast.
    folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return folded;
}

}  // namespace

std::optional<std::size_t> FindSettingsRow(std::string_view name) {
  // Underscores are dropped for keys only: Fault_Temperature and FaultTemperature both fold to
  // faulttemperature and find row 5.
  const std::string asKey = Folded(name, true);
  const std::string asLabel = Folded(name, false);
  for (std::size_t row = 0; row < kSettingsKeys.size(); ++row) {
    // Keys and field names alike: warning_cell_voltage, WarningCellVoltage.
    if (!asKey.empty() && asKey == Folded(kSettingsKeys[row], true)) return row;
    if (asLabel == Folded(model::kSettingsRowLabels[row], false)) return row;
  }
  return std::nullopt;
}

std::string RowName(std::size_t row) {
  return std::string(model::kSettingsRowLabels[row]) + " (" + kSettingsKeys[row] + ")";
}

ParsedSetting ParseSetting(std::size_t row, std::string_view text) {
  const SettingsRow& field = protocol::kSettingsRows[row];
  const std::string quoted = "\"" + ShortenedForMessage(text) + "\"";
  if (field.kind == SettingsRow::Kind::Single) {
    const auto number = platform::ParseNumber(text, '.');
    if (!number) return {std::nullopt, RowName(row) + ": " + quoted + " is not a number"};
    // A number such as 10 to the power of 39 fits a double but not a Single; ToSingle throws then
    // and the text is refused.
    try {
      return {platform::ToSingle(*number), {}};
    } catch (const platform::FloatError&) {
      return {std::nullopt, RowName(row) + ": " + quoted + " is too large for the field (at most about 3.4E38)"};
    }
  }
  const auto integer = platform::ParseInteger(text);
  if (!integer) return {std::nullopt, RowName(row) + ": " + quoted + " is not a whole number"};
  const std::int32_t largest = field.kind == SettingsRow::Kind::Byte ? 255 : 65535;
  // Must come before the cast below, which would wrap 65536 to 0 for a word row.
  if (*integer < 0 || *integer > largest) {
    return {std::nullopt, RowName(row) + ": " + quoted + " is outside 0 to " + std::to_string(largest)};
  }
  return {static_cast<std::uint16_t>(*integer), {}};
}

// The value must have been parsed for the same kind of row: std::get throws
// std::bad_variant_access if a Single row gets an integer or the reverse.
void StoreSetting(protocol::TSettingsBlock& block, std::size_t row, const SettingValue& value) {
  const SettingsRow& field = protocol::kSettingsRows[row];
  switch (field.kind) {
    case SettingsRow::Kind::Single:
      protocol::WriteSingle(block.bytes, field.offset, std::get<float>(value));
      break;
    case SettingsRow::Kind::Byte:
      block.bytes[field.offset] = static_cast<std::uint8_t>(std::get<std::uint16_t>(value));
      break;
    case SettingsRow::Kind::Word:
      protocol::WriteU16(block.bytes, field.offset, std::get<std::uint16_t>(value));
      break;
  }
}

}  // namespace cli
