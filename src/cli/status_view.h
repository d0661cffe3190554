#pragma once
// A status block as uvra-cli shows it: the window's twelve rows, or one record
// of typed fields (JSON object, CSV row) with the time it was received.

#include <chrono>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "protocol/status_block.h"

namespace cli {

// The twelve rows of the window's status table, label and text.
void WriteStatusText(std::ostream& out, const protocol::TStatusBlock& block);

// Every field as a number (Singles in full, raw counts, cell numbers), the
// flags as booleans and the state as the window words it, keyed in CSV column order.
nlohmann::ordered_json StatusRecord(const protocol::TStatusBlock& block, std::chrono::system_clock::time_point received);

// The CSV header line and one CSV line per block, in the record's key order.
std::string StatusCsvHeader();
std::string StatusCsvLine(const nlohmann::ordered_json& record);

}  // namespace cli
