#pragma once
// A failed SQLite call: what was being done, SQLite's words and its extended
// result code (SQLITE_FULL, SQLITE_IOERR_WRITE, ...).

#include <stdexcept>
#include <string>

struct sqlite3;

namespace store::sqlite {

class Error : public std::runtime_error {
 public:
  Error(int code, const std::string& message);
  // The extended result code; code() & 0xff is the primary one.
  int code() const { return code_; }
  int primary() const { return code_ & 0xff; }

 private:
  int code_;
};

// Throws an Error for `rc` unless it is SQLITE_OK, SQLITE_ROW or SQLITE_DONE,
// with the connection's message when there is a connection.
void Check(int rc, sqlite3* db, const char* doing);

}  // namespace store::sqlite
