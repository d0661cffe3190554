#pragma once
// Settings typed over a controller that holds its start settings (warning,
// fault and safe cell voltage 3.5, 3.6 and 3.1 V, balancing difference
// 0.05 V, temperatures 40 and 50 degrees, balancing cycles of 30 to 300 s,
// factors 2 to 5), with the settings rules that the resulting block breaks.
// uvra-cli's settings set and the window's write both go through this one
// table, so that the two front ends cannot drift apart.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport {

struct SettingsRuleCase {
  std::string what;
  std::vector<std::pair<int, std::string>> rows;  // settings table row and its text, with a full stop
  std::vector<std::string_view> broken;          // the rules broken, in the order they are said
  std::vector<std::string> said;                 // what the refusal and the question both name
};

inline const std::vector<SettingsRuleCase> kSettingsRuleCases = {
    // Each rule, with the values that break it named.
    {"fault below safe", {{1, "2.0"}, {2, "4.0"}}, {"cell_voltage_order"},
     {"Safe Cell Voltage, V 4.0000, Warning Cell Voltage, V 3.5000, Fault Cell Voltage, V 2.0000"}},
    {"a negative voltage", {{0, "-1"}}, {"negative_voltage"}, {"Warning Cell Voltage, V is -1.0000"}},
    {"a negative balancing difference", {{3, "-0.01"}}, {"negative_voltage"},
     {"Voltage Difference for cell balancing, V is -0.0100"}},
    {"a negative voltage too small for the table's decimals", {{2, "-0.00001"}}, {"negative_voltage"},
     {"Safe Cell Voltage, V is -1e-05"}},
    {"a factor of zero", {{11, "0"}}, {"factor_above_zero"}, {"Fudge Factor For Cell #1 is 0.0000"}},
    {"a negative factor", {{8, "-5"}}, {"factor_above_zero"}, {"Fudge Factor For Cell #4 is -5.0000"}},
    {"a balancing difference larger than a cell", {{3, "3.7"}}, {"balancing_difference_within_cell"},
     {"Voltage Difference for cell balancing, V is 3.7000", "Fault Cell Voltage, V of 3.6000"}},
    {"a warning temperature above the fault one", {{4, "51"}}, {"temperature_order"},
     {"Warning Battery Temperature, \u00B0C is 51, above Fault Battery Temperature, \u00B0C 50"}},
    {"a minimal cycle longer than the maximal one", {{6, "200"}, {7, "100"}}, {"balancing_duration_order"},
     {"Minimal Balancing Cycle Duration, sec. is 200, above Maximum Balancing Cycle Duration, sec. 100"}},
    // The rows not typed are judged as the controller holds them.
    {"safe above the warning held", {{2, "3.55"}}, {"cell_voltage_order"}, {"Safe Cell Voltage, V 3.5500"}},
    {"a warning above the fault held", {{0, "3.9"}}, {"cell_voltage_order"}, {"Warning Cell Voltage, V 3.9000"}},
    {"a fault below the balancing difference held", {{1, "0.04"}, {0, "0.03"}, {2, "0.02"}},
     {"balancing_difference_within_cell"}, {"Voltage Difference for cell balancing, V is 0.0500"}},
    // One mistake, one message: a negative voltage takes no part in the order.
    {"a negative fault voltage and a factor of zero", {{1, "-3.6"}, {10, "0"}},
     {"negative_voltage", "factor_above_zero"}, {"Fault Cell Voltage, V is -3.6000", "Fudge Factor For Cell #2"}},
    // Unusual but possible: written as given.
    {"the three cell voltages equal", {{0, "3.6"}, {1, "3.6"}, {2, "3.6"}}, {}, {}},
    {"warning and fault raised together", {{0, "3.9"}, {1, "4.2"}}, {}, {}},
    {"a balancing difference of a whole cell", {{3, "3.6"}}, {}, {}},
    {"no balancing difference", {{3, "0"}}, {}, {}},
    {"a voltage of zero", {{2, "0"}}, {}, {}},
    {"equal temperatures", {{4, "50"}}, {}, {}},
    {"equal balancing durations", {{6, "255"}, {7, "255"}}, {}, {}},
    {"a small factor", {{9, "0.0001"}}, {}, {}},
};

}  // namespace testsupport
