/*
 * Turns one status block into rows of text or into a typed record, and turns such a record into
 * CSV. StatusRecord is the one place that fixes the field names and their order: the CSV header is
 * taken from the keys of a record built from a blank block, and a CSV line walks the values of a
 * finished record. A field added there therefore reaches both CSV functions without further
 * changes.
 */
#include "cli/status_view.h"

#include <utility>
#include <vector>

#include "cli/output_format.h"
#include "model/status_texts.h"

namespace cli {

void WriteStatusText(std::ostream& out, const protocol::TStatusBlock& block) {
  const auto texts = model::StatusTexts(block, '.');
  std::vector<std::pair<std::string, std::string>> rows;
  // Labels and texts are paired by index alone, so both must list the rows in the same order, with
  // a label for each text.
  for (std::size_t row = 0; row < texts.size(); ++row) rows.emplace_back(model::kStatusLabels[row], texts[row]);
  WriteRows(out, rows);
}

nlohmann::ordered_json StatusRecord(const protocol::TStatusBlock& block,
                                    std::chrono::system_clock::time_point received) {
  using protocol::TStatusBlock;
  const std::uint8_t flags = block.StateFlags();
  // The ordered type keeps keys as inserted; the plain json type would sort them by name and so
  // rearrange the CSV columns.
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
  // Only the keys are used here; the blank block and the epoch time just fill the values.
  const nlohmann::ordered_json record = StatusRecord(protocol::TStatusBlock{}, {});
  for (const auto& [key, value] : record.items()) {
    if (!header.empty()) header += ',';
    header += key;
  }
  return header;
}

std::string StatusCsvLine(const nlohmann::ordered_json& record) {
  std::string line;
  // A flag, not a test for an empty line: if the first value came out as empty text, its comma
  // would otherwise be lost and the columns would shift.
  bool first = true;
  for (const auto& [key, value] : record.items()) {
    if (!first) line += ',';
    first = false;
    line += CsvValue(value);
  }
  return line;
}

}  // namespace cli
