#pragma once
// Rows 0 to 11 of the settings table: shown from the settings block, and
// parsed back into it before a write.

#include <array>
#include <optional>
#include <string>

#include "protocol/settings_block.h"

namespace model {

using SettingsRowTexts = std::array<std::string, protocol::kSettingsRowCount>;

// The labels of rows 0 to 11, as the table's first column shows them.
inline constexpr std::array<const char*, protocol::kSettingsRowCount> kSettingsRowLabels = {
    "Warning Cell Voltage, V",
    "Fault Cell Voltage, V",
    "Safe Cell Voltage, V",
    "Voltage Difference for cell balancing, V",
    "Warning Battery Temperature, \u00B0C",
    "Fault Battery Temperature, \u00B0C",
    "Minimal Balancing Cycle Duration, sec.",
    "Maximum Balancing Cycle Duration, sec.",
    "Fudge Factor For Cell #4",
    "Fudge Factor For Cell #3",
    "Fudge Factor For Cell #2",
    "Fudge Factor For Cell #1",
};

// Singles in Fixed(7, 4) with `separator` (a signalling NaN shows as "NAN"),
// integers in plain unsigned decimal.
SettingsRowTexts SettingsTexts(const protocol::TSettingsBlock& block, char separator);

// Parses the rows in row order into their fields: numbers to the nearest
// Single, integers as 32-bit signed values cut to the field's width, and the
// row's default for text that is not a number. A number too large for a
// Single throws the overflow error; the rows before it keep their new values.
void ParseSettingsRows(protocol::TSettingsBlock& block, const SettingsRowTexts& texts, char separator);

// The block that a write would send after parsing `texts` over `held`, for
// the checks before it; nullopt when a row is too large for its field, so
// that the write would stop with the overflow error and send nothing.
std::optional<protocol::TSettingsBlock> ParsedSettingsBlock(const protocol::TSettingsBlock& held,
                                                           const SettingsRowTexts& texts, char separator);

}  // namespace model
