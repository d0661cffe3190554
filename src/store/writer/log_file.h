#pragma once
// Opening the log for writing: a damaged file is moved aside with a time
// stamp and a fresh one started; a newer program's file is left untouched;
// then WAL, synchronous=NORMAL, the busy timeout and the schema.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "store/sqlite/database.h"

namespace store {

struct OpenedLog {
  std::optional<sqlite::Database> db;  // none for a newer program's file
  std::string notice;                  // what was done that the user should know, or empty
};

// Throws sqlite::Error when the file cannot be opened or set up.
OpenedLog OpenLogForWriting(const std::filesystem::path& file, std::chrono::milliseconds busyTimeout,
                            std::chrono::system_clock::time_point now, const std::string& vfs = {});

}  // namespace store
