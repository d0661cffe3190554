/*
 * Carries a SQLite statement through its cycle of bind, step, read and reset. Preparing, binding
 * and stepping throw on failure; the column readers check nothing, so they are for use after a
 * Step that returned true and before the next Step or Reset. The connection pointer is kept for
 * error messages and is not owned.
 */
#include "store/sqlite/statement.h"

#include <sqlite3.h>

#include "store/sqlite/error.h"

namespace store::sqlite {

void Statement::Finalize::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

Statement::Statement(sqlite3* db, const std::string& sql) : db_(db) {
  sqlite3_stmt* statement = nullptr;
  // Only the first statement in the text is compiled; the null tail pointer drops whatever follows
  // it.
  Check(sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr), db,
        "preparing SQL");
  statement_.reset(statement);
}

Statement& Statement::Bind(int index, std::int64_t value) {
  Check(sqlite3_bind_int64(statement_.get(), index, value), db_, "binding a value");
  return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's buffer may go once this returns.
  Check(sqlite3_bind_text64(statement_.get(), index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8), db_,
        "binding a text");
  return *this;
}

Statement& Statement::Bind(int index, std::span<const std::uint8_t> blob) {
  Check(sqlite3_bind_blob64(statement_.get(), index, blob.data(), blob.size(), SQLITE_TRANSIENT), db_,
        "binding a blob");
  return *this;
}

Statement& Statement::BindNull(int index) {
  Check(sqlite3_bind_null(statement_.get(), index), db_, "binding a null");
  return *this;
}

bool Statement::Step() {
  const int rc = sqlite3_step(statement_.get());
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // The statement's own error; reset it so that the next run starts clean.
  const int code = sqlite3_extended_errcode(db_);
  // Copied before the reset, as later calls on the connection may overwrite SQLite's message.
  const std::string words = sqlite3_errmsg(db_);
  sqlite3_reset(statement_.get());
  throw Error(code, "running SQL: " + words);
}

void Statement::Reset() { sqlite3_reset(statement_.get()); }

bool Statement::IsNull(int column) const { return sqlite3_column_type(statement_.get(), column) == SQLITE_NULL; }

std::int64_t Statement::Int(int column) const { return sqlite3_column_int64(statement_.get(), column); }

// Int alone reads NULL as 0, so the type is asked first.
std::optional<std::int64_t> Statement::OptionalInt(int column) const {
  if (IsNull(column)) return std::nullopt;
  return Int(column);
}

std::string Statement::Text(int column) const {
  // Text before length: fetching it may convert the value to UTF-8, and the byte count must be of
  // that form.
  const auto* text = sqlite3_column_text(statement_.get(), column);
  if (!text) return {};
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<std::size_t>(sqlite3_column_bytes(statement_.get(), column)));
}

// The span points into SQLite's memory and is valid only until the next Step, Reset or finalizing;
// keep the bytes by copying them. NULL and a zero-length blob both come back empty.
std::span<const std::uint8_t> Statement::Blob(int column) const {
  const void* blob = sqlite3_column_blob(statement_.get(), column);
  const int size = sqlite3_column_bytes(statement_.get(), column);
  if (!blob) return {};
  return {static_cast<const std::uint8_t*>(blob), static_cast<std::size_t>(size)};
}

}  // namespace store::sqlite
