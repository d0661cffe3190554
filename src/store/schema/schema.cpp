#include "store/schema/schema.h"

#include <array>
#include <string_view>
#include <system_error>

#include "store/sqlite/error.h"
#include "store/sqlite/transaction.h"

namespace store {
namespace {

// One byte of a sample's block (offset from 0) as an integer, in SQL that the
// sqlite3 shell understands: the two hex digits looked up in a digit string.
std::string BlockByte(int offset) {
  const std::string digit = "substr(hex(substr(block, " + std::to_string(offset + 1) + ", 1)), ";
  return "(instr('123456789ABCDEF', " + digit + "1, 1)) * 16 + instr('123456789ABCDEF', " + digit + "2, 1)))";
}

// A computed column: NULL for a poll without a reply.
std::string Computed(const std::string& value) {
  return "GENERATED ALWAYS AS (CASE WHEN block IS NULL THEN NULL ELSE " + value + " END) VIRTUAL";
}

// Cell 1 to 4 named in a balancing byte, as its bit (1 << (cell - 1)); 0 otherwise.
std::string BalancingBit(int offset) {
  const std::string cell = BlockByte(offset);
  return "(CASE WHEN " + cell + " BETWEEN 1 AND 4 THEN 1 << (" + cell + " - 1) ELSE 0 END)";
}

// Version 1. A sample's key packs its session and seq into the rowid, so that
// rows lie in (session, seq) order, appends fill pages and no second index is
// needed; the values the block holds byte by byte are computed from it when
// read (VIRTUAL: no space on disk). The voltages are Singles in the block and
// are kept as rounded millivolts.
std::string Version1() {
  const std::string temperature = BlockByte(33);
  const std::string flags = BlockByte(48);
  return R"sql(
CREATE TABLE session(
  id INTEGER PRIMARY KEY,
  started_ms INTEGER NOT NULL,            -- UTC, ms since 1970
  ended_ms INTEGER,                       -- UTC of the end; NULL while running
  end_reason TEXT,                        -- closed, crashed, ...; NULL while running
  alive_ms INTEGER,                       -- UTC of the writer's last sign of life
  program TEXT NOT NULL,
  version TEXT NOT NULL,
  adapter_path TEXT NOT NULL DEFAULT '',
  adapter_strings TEXT NOT NULL DEFAULT ''
);
CREATE TABLE sample(
  id INTEGER PRIMARY KEY,                 -- session << 32 | seq
  t_ms INTEGER NOT NULL,                  -- UTC, ms since 1970
  steady_ms INTEGER NOT NULL,             -- steady clock since the session began
  cell1_mv INTEGER, cell2_mv INTEGER, cell3_mv INTEGER, cell4_mv INTEGER,
  battery_mv INTEGER,
  block BLOB CHECK (block IS NULL OR length(block) = 49),  -- NULL: the poll had no reply
  session INTEGER GENERATED ALWAYS AS (id >> 32) VIRTUAL,
  seq INTEGER GENERATED ALWAYS AS (id & 0xFFFFFFFF) VIRTUAL,
  temperature_c INTEGER )sql" +
         Computed(temperature + " - (CASE WHEN " + temperature + " >= 128 THEN 256 ELSE 0 END)") + R"sql(,
  highest_cell INTEGER )sql" + Computed(BlockByte(42)) + R"sql(,
  lowest_cell INTEGER )sql" + Computed(BlockByte(43)) + R"sql(,
  balancing INTEGER )sql" + Computed(BalancingBit(44) + " | " + BalancingBit(45)) + R"sql(,
  warning INTEGER )sql" + Computed("(" + flags + " >> 1) & 1") + R"sql(,
  fault INTEGER )sql" + Computed("(" + flags + " >> 2) & 1") + R"sql(
);
CREATE TABLE minute(
  session INTEGER NOT NULL REFERENCES session(id),
  seq INTEGER NOT NULL,                   -- the minute's first poll
  t_ms INTEGER NOT NULL,                  -- the minute's start, UTC
  steady_ms INTEGER NOT NULL,             -- of its first poll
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
CREATE INDEX settings_block_order ON settings_block(session, seq);
CREATE TABLE calibration(
  id INTEGER PRIMARY KEY,
  session INTEGER NOT NULL REFERENCES session(id),
  seq INTEGER NOT NULL,
  t_ms INTEGER NOT NULL,
  steady_ms INTEGER NOT NULL,
  record TEXT NOT NULL CHECK (json_valid(record))
);
CREATE INDEX calibration_order ON calibration(session, seq);
)sql";
}

bool Unreadable(int primary) {
  return primary == 26 /* SQLITE_NOTADB */ || primary == 11 /* SQLITE_CORRUPT */;
}

FileSchema ProbeReadOnly(const std::filesystem::path& file, const std::string& vfs);

}  // namespace

const std::vector<std::string>& SchemaSteps() {
  // One forward step per schema version: the SQL that takes a file from the
  // version before it to this one. Steps are only ever added, never changed.
  static const std::vector<std::string> steps = {Version1()};
  return steps;
}

std::int32_t SchemaVersion() { return static_cast<std::int32_t>(SchemaSteps().size()); }

FileSchema Probe(const std::filesystem::path& file, const std::string& vfs) {
  try {
    return ProbeReadOnly(file, vfs);
  } catch (const sqlite::Error& e) {
    if (e.primary() != 8 /* SQLITE_READONLY */) throw;
  }
  // A program ended in the middle of a commit left a journal that a
  // read-only connection cannot roll back: a writing one does, which gives
  // the file back as it was before that commit.
  {
    sqlite::Database recover(file, sqlite::Database::Mode::ReadWrite, vfs);
    recover.QueryInt("SELECT count(*) FROM sqlite_schema");
  }
  return ProbeReadOnly(file, vfs);
}

namespace {

FileSchema ProbeReadOnly(const std::filesystem::path& file, const std::string& vfs) {
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return {};
  const auto size = std::filesystem::file_size(file, error);
  if (size == 0 && !error) return {FileSchema::Kind::Empty, 0, {}};
  try {
    // Read only, so that nothing (not even a checkpoint at close) touches the file.
    sqlite::Database db(file, sqlite::Database::Mode::ReadOnly, vfs);
    const auto id = db.QueryInt("PRAGMA application_id");
    const auto version = static_cast<std::int32_t>(db.QueryInt("PRAGMA user_version"));
    const auto tables = db.QueryInt("SELECT count(*) FROM sqlite_schema");
    if (id == 0 && version == 0 && tables == 0) return {FileSchema::Kind::Empty, 0, {}};
    if (id != kApplicationId) return {FileSchema::Kind::Foreign, version, {}};
    // A file cut short keeps a header that counts more pages than it holds:
    // the pages are read through the WAL, so only a file without one is measured.
    std::filesystem::path wal = file;
    wal += "-wal";
    const auto walSize = std::filesystem::file_size(wal, error);
    if (error || walSize == 0) {
      const auto pages = db.QueryInt("PRAGMA page_count");
      const auto pageSize = db.QueryInt("PRAGMA page_size");
      if (static_cast<std::uintmax_t>(pages * pageSize) > size) {
        return {FileSchema::Kind::Unreadable, version, "the file is shorter than its header says"};
      }
    }
    if (version > SchemaVersion()) return {FileSchema::Kind::Newer, version, {}};
    if (version < SchemaVersion()) return {FileSchema::Kind::Older, version, {}};
    return {FileSchema::Kind::Current, version, {}};
  } catch (const sqlite::Error& e) {
    if (Unreadable(e.primary())) return {FileSchema::Kind::Unreadable, 0, e.what()};
    throw;
  }
}

}  // namespace

void Migrate(sqlite::Database& db, std::int32_t upTo, const std::function<void()>& beforeCommit) {
  auto version = static_cast<std::int32_t>(db.QueryInt("PRAGMA user_version"));
  if (version == 0 && db.QueryInt("SELECT count(*) FROM sqlite_schema") == 0) {
    // Lets pruning give pages back. It takes effect on a file without pages;
    // one whose header is written already (WAL set first) is rebuilt empty.
    db.Exec("PRAGMA auto_vacuum = INCREMENTAL");
    if (db.QueryInt("PRAGMA auto_vacuum") != 2) db.Exec("VACUUM");
  }
  for (; version < upTo; ++version) {
    sqlite::Transaction step(db);
    // Another writer may have taken the file up meanwhile.
    if (db.QueryInt("PRAGMA user_version") > version) continue;
    db.Exec(SchemaSteps().at(static_cast<std::size_t>(version)));
    db.Exec("PRAGMA application_id = " + std::to_string(kApplicationId));
    db.Exec("PRAGMA user_version = " + std::to_string(version + 1));
    if (beforeCommit) beforeCommit();
    step.Commit();
  }
}

}  // namespace store
