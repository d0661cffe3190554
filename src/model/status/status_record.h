#pragma once
// A status block as one record of typed fields (a JSON object, a CSV row)
// with the time it was received: the shape that uvra-cli writes and the
// window's history saves, so that one tool reads both.

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

#include "protocol/status_block.h"

namespace model {

// Every field as a number (Singles in full, raw counts, cell numbers), the
// flags as booleans and the state as the window words it, keyed in CSV column order.
nlohmann::ordered_json StatusRecord(const protocol::TStatusBlock& block, std::chrono::system_clock::time_point received);

// The CSV header line and one CSV line per block, in the record's key order.
std::string StatusCsvHeader();
std::string StatusCsvLine(const nlohmann::ordered_json& record);

}  // namespace model
