/*
 * Opens a SQLite connection and runs SQL on it, with failed opens and statements thrown through
 * Check. Statements from Prepare keep the raw handle; closing goes through sqlite3_close_v2, so a
 * connection that still has statements is freed only once the last one is finalized.
 */
#include "store/sqlite/database.h"

#include <sqlite3.h>

#include "store/sqlite/error.h"

namespace store::sqlite {

void Database::Close::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

Database::Database(const std::filesystem::path& file, Mode mode, const std::string& vfs) {
  // Without SQLite's mutex, two threads must not use this connection or its statements at the same
  // time.
  int flags = SQLITE_OPEN_NOMUTEX;
  switch (mode) {
    case Mode::ReadOnly: flags |= SQLITE_OPEN_READONLY; break;
    case Mode::ReadWrite: flags |= SQLITE_OPEN_READWRITE; break;
    case Mode::Create: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
  }
  sqlite3* db = nullptr;
  // SQLite takes file names in UTF-8 on every system.
  const std::u8string name = file.u8string();
  const int rc = sqlite3_open_v2(reinterpret_cast<const char*>(name.c_str()), &db, flags,
                                 vfs.empty() ? nullptr : vfs.c_str());
  // Owned before the check, because a failed open usually still yields a handle: Check reads its
  // message, then the throw closes it.
  db_.reset(db);
  Check(rc, db, "opening the database");
  sqlite3_extended_result_codes(db, 1);
}

void Database::Exec(const std::string& sql) {
  Check(sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, nullptr), db_.get(), "running SQL");
}

Statement Database::Prepare(const std::string& sql) { return Statement(db_.get(), sql); }

// No row and a NULL both give 0.
std::int64_t Database::QueryInt(const std::string& sql) {
  Statement statement = Prepare(sql);
  return statement.Step() ? statement.Int(0) : 0;
}

std::int64_t Database::LastInsertRowid() const { return sqlite3_last_insert_rowid(db_.get()); }
std::int64_t Database::Changes() const { return sqlite3_changes64(db_.get()); }
void Database::SetBusyTimeout(int ms) { sqlite3_busy_timeout(db_.get(), ms); }

}  // namespace store::sqlite
