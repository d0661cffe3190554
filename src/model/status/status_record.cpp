/*
 * Turns a status block into one ordered JSON record, and such a record into CSV text. StatusRecord
 * alone fixes the keys and their order: the header takes its names from a record built there, and
 * a line takes the values of the record it is given, so a field added there reaches both. Voltages
 * pass through SingleValue, which makes a non-finite one null, and CsvValue then leaves that
 * column empty.
 */
#include "model/status/status_record.h"

#include <chrono>

#include "model/status/status_texts.h"
#include "model/text/csv_field.h"
#include "model/text/iso_time.h"
#include "model/text/json_number.h"

namespace model {

nlohmann::ordered_json StatusRecord(const protocol::TStatusBlock& block,
                                    std::chrono::system_clock::time_point received) {
  using protocol::TStatusBlock;
  const std::uint8_t flags = block.StateFlags();
  nlohmann::ordered_json record;
  record["time"] = IsoTime(received);
  record["battery_voltage"] = SingleValue(block.BatteryVoltage());
  record["cell1_voltage"] = SingleValue(block.Cell1Voltage());
  record["cell1_raw"] = block.Cell1Raw();
  record["cell2_voltage"] = SingleValue(block.Cell2Voltage());
  record["cell2_raw"] = block.Cell2Raw();
  record["cell3_voltage"] = SingleValue(block.Cell3Voltage());
  record["cell3_raw"] = block.Cell3Raw();
  record["cell4_voltage"] = SingleValue(block.Cell4Voltage());
  record["cell4_raw"] = block.Cell4Raw();
  record["temperature"] = block.Temperature();
  record["temperature_raw"] = block.TemperatureRaw();
  record["highest_cell"] = block.HighestCell();
  record["highest_cell_voltage"] = SingleValue(block.HighestCellVoltage());
  record["lowest_cell"] = block.LowestCell();
  record["lowest_cell_voltage"] = SingleValue(block.LowestCellVoltage());
  record["balancer1_cell"] = block.Balancer1Cell();
  record["balancer2_cell"] = block.Balancer2Cell();
  record["balancing_duration"] = block.BalancingDuration();
  record["state_flags"] = flags;
  record["balancing"] = (flags & TStatusBlock::kBalancingBit) != 0;
  record["warning"] = (flags & TStatusBlock::kWarningBit) != 0;
  record["fault"] = (flags & TStatusBlock::kFaultBit) != 0;
  record["state"] = model::StateText(flags);
  return record;
}

std::string StatusCsvHeader() {
  std::string header;
  // Only the keys are read here, so a default block and the epoch as its time are enough.
  const nlohmann::ordered_json record = StatusRecord(protocol::TStatusBlock{}, {});
  for (const auto& [key, value] : record.items()) {
    if (!header.empty()) header += ',';
    header += key;
  }
  return header;
}

std::string StatusCsvLine(const nlohmann::ordered_json& record) {
  std::string line;
  // A flag decides the comma, not line.empty(): a null first value adds no text, and a test for
  // emptiness would then drop its comma and shift the later columns.
  bool first = true;
  for (const auto& [key, value] : record.items()) {
    if (!first) line += ',';
    first = false;
    line += CsvValue(value);
  }
  return line;
}

}  // namespace model
