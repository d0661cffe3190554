#include "store/sqlite/transaction.h"

#include <sqlite3.h>

#include "store/sqlite/database.h"

namespace store::sqlite {

Transaction::Transaction(Database& db) : db_(db) { db_.Exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
  // After some errors SQLite has rolled back already; then there is nothing to undo.
  if (open_ && !sqlite3_get_autocommit(db_.Handle())) sqlite3_exec(db_.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::Commit() {
  db_.Exec("COMMIT");
  open_ = false;
}

}  // namespace store::sqlite
