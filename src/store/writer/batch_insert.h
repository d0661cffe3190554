#pragma once
// The INSERTs of the writer, prepared once per connection.

#include <cstddef>
#include <cstdint>

#include "store/sqlite/database.h"
#include "store/writer/minute_fold.h"
#include "store/writer/pending_rows.h"

namespace store {

inline constexpr std::uint64_t kSeqMask = 0xFFFF'FFFF;
// A sample's rowid: its session in the high bits, its seq in the low 32.
std::int64_t SampleId(std::int64_t session, std::int64_t seq);

// Sessions without an end whose writer gave no sign of life since
// `staleBeforeMs` (UTC) ended without saying so: they are marked crashed.
// A writer that is still alive takes the mark back at its next sign of life.
std::size_t MarkCrashedSessions(sqlite::Database& db, std::int64_t staleBeforeMs);

class BatchInsert {
 public:
  explicit BatchInsert(sqlite::Database& db);

  // The new session's id.
  std::int64_t Session(const SessionBeginRow& row);
  void Sample(std::int64_t session, const SampleRow& row);
  void Minute(std::int64_t session, const MinuteRow& row);
  void Event(std::int64_t session, const EventRow& row);
  void Settings(std::int64_t session, const SettingsBlockRow& row);
  void Calibration(std::int64_t session, const CalibrationRow& row);
  void End(std::int64_t session, const SessionEndRow& row);
  // The writer of `session` is alive at `nowMs` (UTC).
  void Alive(std::int64_t session, std::int64_t nowMs);

 private:
  sqlite::Database& db_;
  sqlite::Statement session_;
  sqlite::Statement sample_;
  sqlite::Statement minute_;
  sqlite::Statement event_;
  sqlite::Statement settings_;
  sqlite::Statement calibration_;
  sqlite::Statement end_;
  sqlite::Statement alive_;
};

}  // namespace store
