#pragma once
// A status block as uvra-cli shows it to people: the window's twelve rows.
// Its record for programs (JSON, CSV) is model::StatusRecord.

#include <ostream>

#include "protocol/status_block.h"

namespace cli {

// The twelve rows of the window's status table, label and text.
void WriteStatusText(std::ostream& out, const protocol::TStatusBlock& block);

}  // namespace cli
