#pragma once
// Opening the log for writing: a damaged file is moved aside with a time
// stamp and a fresh one started; a newer program's file is left untouched;
// then WAL, synchronous=NORMAL, the busy timeout and the schema.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "store/sqlite/database.h"

namespace store {

struct OpenedLog {
  std::optional<sqlite::Database> db;  // none for a newer program's file
  std::string notice;                  // what was done that the user should know, or empty
};

// Throws sqlite::Error when the file cannot be opened or set up.
// `beforeMigrationCommit` runs before each schema step commits (tests end the process there).
OpenedLog OpenLogForWriting(const std::filesystem::path& file, std::chrono::milliseconds busyTimeout,
                            std::chrono::system_clock::time_point now, const std::string& vfs = {},
                            const std::function<void()>& beforeMigrationCommit = {});

// Renames a damaged log (and its -wal and -shm) to
// log.sqlite3.damaged-20260316T101502Z beside it; returns the new name.
std::filesystem::path MoveAside(const std::filesystem::path& file, std::chrono::system_clock::time_point now);
// What the user is told: the damage, the file moved aside and the fresh one.
std::string DamagedNotice(const std::filesystem::path& file, const std::string& problem,
                          const std::filesystem::path& aside);

}  // namespace store
