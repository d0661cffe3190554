#pragma once
// The log's schema and its versions.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "store/sqlite/database.h"

namespace store {

// "UVRA" in PRAGMA application_id: the file is a bench log.
inline constexpr std::int32_t kApplicationId = 0x55565241;
// The schema this program writes; user_version of the file.
std::int32_t SchemaVersion();
// The SQL of each version, from the version before it: step k takes a file
// from user_version k to k + 1.
const std::vector<std::string>& SchemaSteps();

// What a file holds before it is opened for writing, read without changing it.
struct FileSchema {
  enum class Kind { Missing, Empty, Current, Older, Newer, Foreign, Unreadable };
  Kind kind = Kind::Missing;
  std::int32_t version = 0;
  std::string problem;  // SQLite's words when Unreadable
};
FileSchema Probe(const std::filesystem::path& file, const std::string& vfs = {});

// Sets a fresh file up (auto_vacuum first, then the tables) or brings an
// older one up to `upTo`, each step in its own transaction. `beforeCommit`
// runs just before each step commits (tests end the process there).
void Migrate(sqlite::Database& db, std::int32_t upTo = SchemaVersion(), const std::function<void()>& beforeCommit = {});

}  // namespace store
