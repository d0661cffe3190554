#pragma once
// A status block as one record of typed fields (a JSON object, a CSV row)
// with the time it was received: the shape that uvra-cli writes and the
// window's history saves, so that one tool reads both.

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

#include "protocol/status_block.h"

namespace model {

// A Single as a JSON number: the shortest decimal that reads back as the same
// Single (13.2, not 13.199999809265137). Not-a-number and infinities, which
// JSON cannot carry, become null.
nlohmann::json SingleValue(float value);

// UTC, ISO 8601 with milliseconds: 2026-12-16T03:41:08.123Z.
std::string IsoTime(std::chrono::system_clock::time_point time);

// One CSV field: quoted when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text);
// A JSON scalar as a CSV field: strings without their quotes, null as empty.
std::string CsvValue(const nlohmann::ordered_json& value);

// Every field as a number (Singles in full, raw counts, cell numbers), the
// flags as booleans and the state as the window words it, keyed in CSV column order.
nlohmann::ordered_json StatusRecord(const protocol::TStatusBlock& block, std::chrono::system_clock::time_point received);

// The CSV header line and one CSV line per block, in the record's key order.
std::string StatusCsvHeader();
std::string StatusCsvLine(const nlohmann::ordered_json& record);

}  // namespace model
