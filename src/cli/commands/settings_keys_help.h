/*
 * Holds the help text that the settings commands which change values attach to their option and
 * footer. The two strings belong together, since the option's short help points to the rules
 * spelled out in the footer.
 */
#pragma once
// The footer of settings write and settings set: the keys they take, and
// the --force that both offer.

namespace cli {

// Adjacent literals join into one string, so each line needs its own \n. The ranges, rules and
// exit status named here are promises to the user and have to change together with the checks that
// enforce them. Being inline, the constant is one object however many sources include it.
inline constexpr const char* kSettingsKeysFooter =
    "Settings keys (or give the label as the window shows it):\n"
    "  warning_cell_voltage, fault_cell_voltage, safe_cell_voltage, balance_voltage_difference (volts);\n"
    "  warning_temperature, fault_temperature (degrees Celsius, 0 to 255);\n"
    "  min_balancing_duration (seconds, 0 to 255), max_balancing_duration (seconds, 0 to 65535);\n"
    "  fudge_factor_1 to fudge_factor_4 (calibration factors of cells 1 to 4).\n"
    "A value that does not parse or does not fit its setting is refused and nothing is sent.\n"
    "Settings that can never be right are refused too (exit status 2), judged with the values kept:\n"
    "a negative voltage, a calibration factor at or below zero, cell voltages that do not rise\n"
    "from safe to warning to fault, a balancing difference above the fault cell voltage, a warning\n"
    "temperature above the fault one, a minimal balancing duration above the maximum one, and a\n"
    "voltage or factor that is not a finite number.\n"
    "--force writes them anyway and names each rule it overrides on standard error.\n"
    "A write reads the controller's settings first, so settings not given keep their values,\n"
    "and reads them back afterwards: any setting not stored as sent is named.\n";

// "See below" holds only where kSettingsKeysFooter is set as the footer of the same command.
inline constexpr const char* kForceHelp =
    "write settings that break a settings rule (see below) anyway; each rule overridden is named";

}  // namespace cli
