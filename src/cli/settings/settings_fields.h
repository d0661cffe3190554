#pragma once
// The twelve settings as uvra-cli names them: each row's key, and the strict
// reading of a value typed for it. Unlike the window, nothing falls back to a
// default and nothing wraps: a value that does not fit is refused, by name.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "protocol/settings_block.h"

namespace cli {

// The row's key: warning_cell_voltage ... fudge_factor_1, in row order.
extern const std::array<const char*, protocol::kSettingsRowCount> kSettingsKeys;

// The row named by a key, a label or the block's field name, compared without
// regard to case (and, for keys and field names, to underscores).
std::optional<std::size_t> FindSettingsRow(std::string_view name);

// "Warning Cell Voltage, V (warning_cell_voltage)", for messages.
std::string RowName(std::size_t row);

// A value for a row: the Single to store, or the integer for a byte or word field.
using SettingValue = std::variant<float, std::uint16_t>;

struct ParsedSetting {
  std::optional<SettingValue> value;
  std::string error;  // when there is no value: why, in one line, naming the row
};

// Reads `text` (a full stop as the decimal separator) for `row`: a number that
// rounds to a finite Single, or an integer (decimal, or hexadecimal with $ or
// 0x) within the field's 0 to 255 or 0 to 65535.
ParsedSetting ParseSetting(std::size_t row, std::string_view text);

// Stores a value into its row's field.
void StoreSetting(protocol::TSettingsBlock& block, std::size_t row, const SettingValue& value);

// The rows to change, by row; the others keep what the controller holds.
using Changes = std::array<std::optional<SettingValue>, protocol::kSettingsRowCount>;

}  // namespace cli
