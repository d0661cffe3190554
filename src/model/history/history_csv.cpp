/*
 * Turns a span of history into CSV text, one row per visited block; an empty span still gets the
 * header.
 */
#include "model/history/history_csv.h"

#include "model/status/status_record.h"

namespace model {

void WriteHistoryCsv(std::ostream& out, const History& history, WallTime from, WallTime to) {
  out << StatusCsvHeader() << '\n';
  history.ForEachSample(from, to, [&out](WallTime time, const protocol::TStatusBlock& block) {
    out << StatusCsvLine(StatusRecord(block, time)) << '\n';
  });
}

}  // namespace model
