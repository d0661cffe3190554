#include "model/status/status_record.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "model/status/status_texts.h"

namespace model {

nlohmann::json SingleValue(float value) {
  if (!std::isfinite(value)) return nullptr;
  char digits[32];
  const auto shortest = std::to_chars(std::begin(digits), std::end(digits), value);
  double asDouble = 0;
  std::from_chars(std::begin(digits), shortest.ptr, asDouble);
  return asDouble;
}

std::string IsoTime(std::chrono::system_clock::time_point time) {
  // The calendar of <chrono>, the same on every system (Windows has no gmtime_r).
  const auto day = std::chrono::floor<std::chrono::days>(time);
  const std::chrono::year_month_day date{day};
  const std::chrono::hh_mm_ss clock{std::chrono::floor<std::chrono::milliseconds>(time - day)};
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
  return text;
}

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

std::string CsvValue(const nlohmann::ordered_json& value) {
  if (value.is_null()) return {};
  if (value.is_string()) return CsvField(value.get<std::string>());
  return value.dump();
}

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
  const nlohmann::ordered_json record = StatusRecord(protocol::TStatusBlock{}, {});
  for (const auto& [key, value] : record.items()) {
    if (!header.empty()) header += ',';
    header += key;
  }
  return header;
}

std::string StatusCsvLine(const nlohmann::ordered_json& record) {
  std::string line;
  bool first = true;
  for (const auto& [key, value] : record.items()) {
    if (!first) line += ',';
    first = false;
    line += CsvValue(value);
  }
  return line;
}

}  // namespace model
