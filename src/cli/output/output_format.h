#pragma once
// How values leave uvra-cli: aligned label/value rows for people, JSON and
// CSV for programs. Numbers leave with a full stop, whatever the locale.

#include <chrono>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "model/status/status_record.h"

namespace cli {

// Numbers, times and CSV fields as the status records write them.
using model::CsvField;
using model::CsvValue;
using model::IsoTime;
using model::SingleValue;

enum class Format { Text, Json, Csv, Influx, Prometheus };

// Labels in one column, padded to the longest, then the values.
void WriteRows(std::ostream& out, const std::vector<std::pair<std::string, std::string>>& rows);

// The 47 (or any number of) bytes as two-digit upper-case hex, blank-separated.
std::string HexBytes(const std::vector<std::uint8_t>& bytes);

}  // namespace cli
