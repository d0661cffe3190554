/*
 * Sums the cells cumulatively from cell 1, so 3.3, 3.3 and 3.2 V give 3.3, 6.6 and 9.8 V.
 */
#include "model/calibration/stack_readings.h"

namespace model {

StackVoltages StackReadings(const protocol::TStatusBlock& status) {
  const double cell1 = status.Cell1Voltage();
  const double cell2 = status.Cell2Voltage();
  const double cell3 = status.Cell3Voltage();
  return {cell1, cell2 + cell1, cell3 + cell2 + cell1, status.BatteryVoltage()};
}

}  // namespace model
