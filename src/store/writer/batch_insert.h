#pragma once
// The INSERTs of the writer, prepared once per connection.

#include <cstdint>

#include "store/sqlite/database.h"
#include "store/writer/minute_fold.h"
#include "store/writer/pending_rows.h"

namespace store {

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

 private:
  sqlite::Database& db_;
  sqlite::Statement session_;
  sqlite::Statement sample_;
  sqlite::Statement minute_;
  sqlite::Statement event_;
  sqlite::Statement settings_;
  sqlite::Statement calibration_;
  sqlite::Statement end_;
};

}  // namespace store
