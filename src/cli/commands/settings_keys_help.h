#pragma once
// The footer of settings write and settings set: the keys they take.

namespace cli {

inline constexpr const char* kSettingsKeysFooter =
    "Settings keys (or give the label as the window shows it):\n"
    "  warning_cell_voltage, fault_cell_voltage, safe_cell_voltage, balance_voltage_difference (volts);\n"
    "  warning_temperature, fault_temperature (degrees Celsius, 0 to 255);\n"
    "  min_balancing_duration (seconds, 0 to 255), max_balancing_duration (seconds, 0 to 65535);\n"
    "  fudge_factor_1 to fudge_factor_4 (calibration factors of cells 1 to 4).\n"
    "A value that does not parse or does not fit its setting is refused and nothing is sent.\n"
    "A write reads the controller's settings first, so settings not given keep their values,\n"
    "and reads them back afterwards: any setting not stored as sent is named.\n";

}  // namespace cli
