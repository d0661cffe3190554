/*
 * Builds the line in the order the protocol sets: measurement and device tag, a blank, the fields
 * with commas between them, a blank, the timestamp. Names and the tag go through one escaping and
 * string values through another, since only string values stand in quotes.
 */
#include "cli/output/status_influx.h"

namespace cli {
namespace {

// A string field's value: quoted, with its quotes and backslashes escaped.
std::string InfluxString(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + '"';
}

std::string InfluxValue(const nlohmann::ordered_json& value) {
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  // The number 3 leaves as 3i; without the suffix InfluxDB would store it as a float.
  if (value.is_number_integer() || value.is_number_unsigned()) return value.dump() + "i";
  if (value.is_string()) return InfluxString(value.get<std::string>());
  return value.dump();  // a float: a decimal point or exponent marks it as one
}

}  // namespace

std::string InfluxEscapeKey(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    if (c == ',' || c == '=' || c == ' ') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

std::string StatusInfluxLine(const nlohmann::ordered_json& record, const std::string& device,
                             std::chrono::system_clock::time_point received) {
  std::string line = std::string(kInfluxMeasurement) + ",device=" + InfluxEscapeKey(device) + ' ';
  bool first = true;
  for (const auto& [key, value] : record.items()) {
    // The record's own time is left out because the line ends with `received`. Skipping comes
    // before the comma is written, so a skipped field leaves no stray comma behind.
    if (key == "time" || value.is_null()) continue;
    if (!first) line += ',';
    first = false;
    line += InfluxEscapeKey(key) + '=' + InfluxValue(value);
  }
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(received.time_since_epoch());
  return line + ' ' + std::to_string(nanoseconds.count());
}

}  // namespace cli
