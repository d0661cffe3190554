#pragma once
// The log's schema and its versions.

#include <cstdint>
#include <filesystem>
#include <string>

#include "store/sqlite/database.h"

namespace store {

// "UVRA" in PRAGMA application_id: the file is a bench log.
inline constexpr std::int32_t kApplicationId = 0x55565241;
// The schema this program writes; user_version of the file.
std::int32_t SchemaVersion();

// What a file holds before it is opened for writing, read without changing it.
struct FileSchema {
  enum class Kind { Missing, Empty, Current, Older, Newer, Foreign, Unreadable };
  Kind kind = Kind::Missing;
  std::int32_t version = 0;
  std::string problem;  // SQLite's words when Unreadable
};
FileSchema Probe(const std::filesystem::path& file, const std::string& vfs = {});

// Sets a fresh file up (auto_vacuum first, then the tables) or brings an
// older one up to SchemaVersion(), each step in its own transaction.
void Migrate(sqlite::Database& db);

}  // namespace store
