#include "store/retention/retention.h"

#include <optional>
#include <string>

#include "store/sqlite/transaction.h"

namespace store {
namespace {

std::int64_t Ms(std::chrono::days days) { return std::chrono::milliseconds{days}.count(); }

constexpr std::int64_t kSeqBits = 32;
constexpr std::int64_t kSeqMask = 0xFFFF'FFFF;

// The tables pruned, in the order of PruneProgress::doneBelow. A sample's
// session and seq live in its rowid (session << 32 | seq); the others have
// (session, seq) columns with an index.
constexpr std::array<const char*, 5> kTables = {"sample", "minute", "event", "settings_block", "calibration"};

// Deletes the leading rows of one session in `table` whose session time
// (start + steady_ms) is before `cutMs`, at most `budget`. A session's rows
// are in steady order, so the first young row ends the search.
std::size_t PruneSession(sqlite::Database& db, const std::string& table, std::int64_t session, std::int64_t started,
                         std::int64_t cutMs, std::size_t budget, bool& empty) {
  const bool sample = table == "sample";
  auto rows = db.Prepare(sample ? "SELECT id, steady_ms FROM sample WHERE id BETWEEN ?1 AND ?2 ORDER BY id LIMIT ?3"
                                : "SELECT seq, steady_ms FROM " + table +
                                      " WHERE session = ?1 ORDER BY seq LIMIT ?3");
  const std::int64_t low = sample ? session << kSeqBits : session;
  rows.Bind(1, low).Bind(3, static_cast<std::int64_t>(budget));
  if (sample) rows.Bind(2, (session << kSeqBits) | kSeqMask);
  std::optional<std::int64_t> lastOld;
  bool young = false;
  bool any = false;
  while (rows.Step()) {
    any = true;
    if (started + rows.Int(1) >= cutMs) {
      young = true;
      break;
    }
    lastOld = rows.Int(0);
  }
  empty = !any;
  if (!lastOld) return 0;
  auto drop = db.Prepare(sample ? "DELETE FROM sample WHERE id BETWEEN ?1 AND ?2"
                                : "DELETE FROM " + table + " WHERE session = ?1 AND seq <= ?2");
  drop.Bind(1, low).Bind(2, *lastOld).Step();
  const auto deleted = static_cast<std::size_t>(db.Changes());
  // Everything this session held was old: it is empty now, unless more came than the budget read.
  empty = !young && deleted < budget;
  return deleted;
}

// Prunes `table` over the sessions begun before the cut (no later one can
// hold a row older than it), oldest first, within `budget` rows.
std::size_t PruneTable(sqlite::Database& db, std::size_t index, std::int64_t cutMs, std::size_t budget,
                       PruneProgress& progress) {
  std::int64_t& doneBelow = progress.doneBelow[index];
  auto sessions = db.Prepare(
      "SELECT id, started_ms, end_reason IS NOT NULL FROM session WHERE id >= ?1 AND started_ms < ?2 ORDER BY id");
  sessions.Bind(1, doneBelow).Bind(2, cutMs);
  std::size_t deleted = 0;
  bool doneSoFar = true;
  while (deleted < budget && sessions.Step()) {
    const std::int64_t session = sessions.Int(0);
    bool empty = false;
    deleted += PruneSession(db, kTables[index], session, sessions.Int(1), cutMs, budget - deleted, empty);
    // An ended session left empty gets no more rows: later passes start after it.
    doneSoFar = doneSoFar && empty && sessions.Int(2) != 0;
    if (doneSoFar) doneBelow = session + 1;
  }
  return deleted;
}

}  // namespace

std::size_t PruneStep(sqlite::Database& db, const RetentionPolicy& policy, std::int64_t nowMs,
                      const std::function<void()>& beforeCommit, PruneProgress* progress) {
  PruneProgress scratch;
  PruneProgress& done = progress ? *progress : scratch;
  sqlite::Transaction transaction(db);
  const std::int64_t sampleCut = nowMs - Ms(policy.fullResolution);
  const std::int64_t longCut = nowMs - Ms(policy.minutes);
  std::size_t deleted = 0;
  for (std::size_t index = 0; index < kTables.size() && deleted < kPruneStepRows; ++index) {
    deleted += PruneTable(db, index, index == 0 ? sampleCut : longCut, kPruneStepRows - deleted, done);
  }
  if (deleted == 0) {
    // Sessions that ended before the long span and have nothing left.
    auto drop = db.Prepare(
        "DELETE FROM session WHERE id IN (SELECT id FROM session WHERE end_reason IS NOT NULL"
        " AND coalesce(ended_ms, started_ms) < ?1"
        " AND NOT EXISTS (SELECT 1 FROM sample WHERE sample.id BETWEEN session.id << 32 AND"
        " (session.id << 32) | 0xFFFFFFFF)"
        " AND NOT EXISTS (SELECT 1 FROM minute WHERE minute.session = session.id)"
        " AND NOT EXISTS (SELECT 1 FROM event WHERE event.session = session.id)"
        " AND NOT EXISTS (SELECT 1 FROM settings_block WHERE settings_block.session = session.id)"
        " AND NOT EXISTS (SELECT 1 FROM calibration WHERE calibration.session = session.id)"
        " AND id < (SELECT max(id) FROM session) LIMIT ?2)");
    drop.Bind(1, longCut).Bind(2, static_cast<std::int64_t>(kPruneStepRows)).Step();
    deleted = static_cast<std::size_t>(db.Changes());
  }
  if (beforeCommit && deleted > 0) beforeCommit();
  transaction.Commit();
  return deleted;
}

void ReleaseFreePages(sqlite::Database& db) {
  // Freed pages are reused by new rows; only a surplus beyond 4 MB goes back.
  constexpr std::int64_t kKeepFree = 1024;
  const std::int64_t free = db.QueryInt("PRAGMA freelist_count");
  if (free > 2 * kKeepFree) db.Exec("PRAGMA incremental_vacuum(" + std::to_string(free - kKeepFree) + ")");
}

}  // namespace store
