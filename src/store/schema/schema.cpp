#include "store/schema/schema.h"

#include <array>
#include <string_view>
#include <system_error>

#include "store/sqlite/error.h"
#include "store/sqlite/transaction.h"

namespace store {
namespace {

// One forward step per schema version: the SQL that takes a file from the
// version before it to this one. Steps are only ever added.
constexpr std::array<std::string_view, 1> kSteps = {
    R"sql(
CREATE TABLE session(
  id INTEGER PRIMARY KEY,
  started_ms INTEGER NOT NULL,            -- UTC, ms since 1970
  ended_ms INTEGER,                       -- NULL until a clean end
  end_reason TEXT,
  program TEXT NOT NULL,
  version TEXT NOT NULL,
  adapter_path TEXT NOT NULL DEFAULT '',
  adapter_strings TEXT NOT NULL DEFAULT ''
);
-- Every poll: the typed values for queries and the block as it came (NULL
-- for a poll without a reply). steady_ms: the steady clock since the
-- session began, which ages the row.
CREATE TABLE sample(
  session INTEGER NOT NULL REFERENCES session(id),
  seq INTEGER NOT NULL,
  t_ms INTEGER NOT NULL,
  steady_ms INTEGER NOT NULL,
  cell1_mv INTEGER, cell2_mv INTEGER, cell3_mv INTEGER, cell4_mv INTEGER,
  battery_mv INTEGER,
  temperature_c INTEGER,
  highest_cell INTEGER,                   -- 1 to 4
  lowest_cell INTEGER,
  balancing INTEGER,                      -- bit k-1 set: cell k is balanced
  warning INTEGER,                        -- 0 or 1
  fault INTEGER,
  block BLOB CHECK (block IS NULL OR length(block) = 49),
  PRIMARY KEY (session, seq)
) WITHOUT ROWID;
-- One row per minute of polls (UTC minute of t_ms), the least and greatest
-- value of each series in it; NULL where no poll of the minute had a reply.
CREATE TABLE minute(
  session INTEGER NOT NULL REFERENCES session(id),
  seq INTEGER NOT NULL,                   -- the minute's first poll
  t_ms INTEGER NOT NULL,                  -- the minute's start
  steady_ms INTEGER NOT NULL,
  polls INTEGER NOT NULL,
  replies INTEGER NOT NULL,
  joined INTEGER NOT NULL,                -- 1: its first reply follows a reply
  cell1_min_mv INTEGER, cell1_max_mv INTEGER, cell2_min_mv INTEGER, cell2_max_mv INTEGER,
  cell3_min_mv INTEGER, cell3_max_mv INTEGER, cell4_min_mv INTEGER, cell4_max_mv INTEGER,
  spread_min_mv INTEGER, spread_max_mv INTEGER, battery_min_mv INTEGER, battery_max_mv INTEGER,
  temperature_min_c INTEGER, temperature_max_c INTEGER,
  marks INTEGER NOT NULL,                 -- balancing bits 0-3, warning 16, fault 32
  PRIMARY KEY (session, seq)
) WITHOUT ROWID;
CREATE TABLE event(
  id INTEGER PRIMARY KEY,
  session INTEGER NOT NULL REFERENCES session(id),
  seq INTEGER NOT NULL,
  t_ms INTEGER NOT NULL,
  steady_ms INTEGER NOT NULL,
  kind TEXT NOT NULL,
  detail TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(detail))
);
CREATE INDEX event_order ON event(session, seq);
CREATE TABLE settings_block(
  id INTEGER PRIMARY KEY,
  session INTEGER NOT NULL REFERENCES session(id),
  seq INTEGER NOT NULL,
  t_ms INTEGER NOT NULL,
  steady_ms INTEGER NOT NULL,
  direction TEXT NOT NULL CHECK (direction IN ('read', 'written')),
  outcome TEXT NOT NULL,
  block BLOB NOT NULL CHECK (length(block) = 47)
);
CREATE TABLE calibration(
  id INTEGER PRIMARY KEY,
  session INTEGER NOT NULL REFERENCES session(id),
  seq INTEGER NOT NULL,
  t_ms INTEGER NOT NULL,
  steady_ms INTEGER NOT NULL,
  record TEXT NOT NULL CHECK (json_valid(record))
);
)sql",
};

bool Unreadable(int primary) {
  return primary == 26 /* SQLITE_NOTADB */ || primary == 11 /* SQLITE_CORRUPT */;
}

}  // namespace

std::int32_t SchemaVersion() { return static_cast<std::int32_t>(kSteps.size()); }

FileSchema Probe(const std::filesystem::path& file, const std::string& vfs) {
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return {};
  if (std::filesystem::file_size(file, error) == 0 && !error) return {FileSchema::Kind::Empty, 0, {}};
  try {
    // Read only, so that nothing (not even a checkpoint at close) touches the file.
    sqlite::Database db(file, sqlite::Database::Mode::ReadOnly, vfs);
    const auto id = db.QueryInt("PRAGMA application_id");
    const auto version = static_cast<std::int32_t>(db.QueryInt("PRAGMA user_version"));
    const auto tables = db.QueryInt("SELECT count(*) FROM sqlite_schema");
    if (id == 0 && version == 0 && tables == 0) return {FileSchema::Kind::Empty, 0, {}};
    if (id != kApplicationId) return {FileSchema::Kind::Foreign, version, {}};
    if (version > SchemaVersion()) return {FileSchema::Kind::Newer, version, {}};
    if (version < SchemaVersion()) return {FileSchema::Kind::Older, version, {}};
    return {FileSchema::Kind::Current, version, {}};
  } catch (const sqlite::Error& e) {
    if (Unreadable(e.primary())) return {FileSchema::Kind::Unreadable, 0, e.what()};
    throw;
  }
}

void Migrate(sqlite::Database& db) {
  auto version = static_cast<std::int32_t>(db.QueryInt("PRAGMA user_version"));
  if (version == 0) {
    // Only takes effect before the first table; lets pruning give pages back.
    db.Exec("PRAGMA auto_vacuum = INCREMENTAL");
  }
  for (; version < SchemaVersion(); ++version) {
    sqlite::Transaction step(db);
    // Another writer may have taken the file up meanwhile.
    if (db.QueryInt("PRAGMA user_version") > version) continue;
    db.Exec(std::string(kSteps[static_cast<std::size_t>(version)]));
    db.Exec("PRAGMA application_id = " + std::to_string(kApplicationId));
    db.Exec("PRAGMA user_version = " + std::to_string(version + 1));
    step.Commit();
  }
}

}  // namespace store
