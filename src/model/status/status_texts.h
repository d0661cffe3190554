#pragma once
// The twelve texts of the status table's value column, built from a status block.

#include <array>
#include <string>

#include "protocol/status_block.h"

namespace model {

inline constexpr std::size_t kStatusRowCount = 12;

// The label of each row, as the status table's first column shows it.
inline constexpr std::array<const char*, kStatusRowCount> kStatusLabels = {
    "Battery Voltage, V",
    "Cell #4 Voltage, V",
    "Cell #3 Voltage, V",
    "Cell #2 Voltage, V",
    "Cell #1 Voltage, V",
    "Battery Temperature, \u00B0C",
    "Highest Cell Voltage, V",
    "Lowest Cell Voltage, V",
    "Balancing Cell #1 connected to Cell #",
    "Balancing Cell #2 connected to Cell #",
    "Balancing Cycle Duration, sec.",
    "BMS Status",
};

// Voltages in Fixed(5, 2) with `separator`; integers in plain decimal. A Single
// holding a signalling NaN shows as "NAN" like any NaN, so that a controller
// sending that pattern cannot stop the display.
std::array<std::string, kStatusRowCount> StatusTexts(const protocol::TStatusBlock& block, char separator);

// Row 11: "Idling" or "Balancing cells", then the warning and fault marks.
std::string StateText(std::uint8_t stateFlags);

}  // namespace model
