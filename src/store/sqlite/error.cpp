/*
 * Turns a failed SQLite result code into an exception, taking the extended code and message from
 * the connection before another call can replace them.
 */
#include "store/sqlite/error.h"

#include <sqlite3.h>

namespace store::sqlite {

Error::Error(int code, const std::string& message) : std::runtime_error(message), code_(code) {}

void Check(int rc, sqlite3* db, const char* doing) {
  if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return;
  const int code = db ? sqlite3_extended_errcode(db) : rc;
  const char* words = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  throw Error(code, std::string(doing) + ": " + words);
}

}  // namespace store::sqlite
