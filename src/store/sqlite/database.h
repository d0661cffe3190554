#pragma once
// One SQLite connection, closed when it goes.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "store/sqlite/statement.h"

struct sqlite3;

namespace store::sqlite {

class Database {
 public:
  enum class Mode { ReadOnly, ReadWrite, Create };

  // `vfs` names a registered VFS; empty for the default one.
  Database(const std::filesystem::path& file, Mode mode, const std::string& vfs = {});
  Database(Database&&) noexcept = default;
  Database& operator=(Database&&) noexcept = default;

  // Runs statements that return no rows.
  void Exec(const std::string& sql);
  Statement Prepare(const std::string& sql);
  // The first column of the first row of a query that returns one integer.
  std::int64_t QueryInt(const std::string& sql);

  std::int64_t LastInsertRowid() const;
  std::int64_t Changes() const;
  void SetBusyTimeout(int ms);
  sqlite3* Handle() const { return db_.get(); }

 private:
  struct Close {
    void operator()(sqlite3* db) const;
  };
  std::unique_ptr<sqlite3, Close> db_;
};

}  // namespace store::sqlite
