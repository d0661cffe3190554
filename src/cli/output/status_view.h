#pragma once
// A status block as uvra-cli shows it: the window's twelve rows, or one record
// of typed fields (JSON object, CSV row) with the time it was received.

#include <chrono>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "model/status/status_record.h"
#include "protocol/status_block.h"

namespace cli {

// The twelve rows of the window's status table, label and text.
void WriteStatusText(std::ostream& out, const protocol::TStatusBlock& block);

using model::StatusCsvHeader;
using model::StatusCsvLine;
using model::StatusRecord;

}  // namespace cli
