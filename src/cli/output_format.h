#pragma once
// How values leave uvra-cli: aligned label/value rows for people, JSON and
// CSV for programs. Numbers leave with a full stop, whatever the locale.

#include <chrono>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

namespace cli {

enum class Format { Text, Json, Csv, Influx, Prometheus };

// A Single as a JSON number: the shortest decimal that reads back as the same
// Single (13.2, not 13.199999809265137). Not-a-number and infinities, which
// JSON cannot carry, become null.
nlohmann::json SingleValue(float value);

// UTC, ISO 8601 with milliseconds: 2026-12-16T03:41:08.123Z.
std::string IsoTime(std::chrono::system_clock::time_point time);

// Labels in one column, padded to the longest, then the values.
void WriteRows(std::ostream& out, const std::vector<std::pair<std::string, std::string>>& rows);

// One CSV field: quoted when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text);
// A JSON scalar as a CSV field: strings without their quotes, null as empty.
std::string CsvValue(const nlohmann::ordered_json& value);

// The 47 (or any number of) bytes as two-digit upper-case hex, blank-separated.
std::string HexBytes(const std::vector<std::uint8_t>& bytes);

}  // namespace cli
