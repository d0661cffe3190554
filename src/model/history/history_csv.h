#pragma once
// The history's samples as CSV, in the columns of uvra-cli's status records,
// so that one tool reads both.

#include <ostream>

#include "model/history/history.h"

namespace model {

// The header, then one line per full-resolution block with its time in
// [from, to], oldest first. Gaps have no line, as in uvra-cli's log.
void WriteHistoryCsv(std::ostream& out, const History& history, WallTime from, WallTime to);

}  // namespace model
