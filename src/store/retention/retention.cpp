#include "store/retention/retention.h"

#include <optional>
#include <string>

#include "store/sqlite/transaction.h"

namespace store {
namespace {

std::int64_t Ms(std::chrono::days days) { return std::chrono::milliseconds{days}.count(); }

// Deletes the leading rows of the oldest session in `table` whose session
// time (start + steady_ms) is before `cutMs`. Rows of a session are in steady
// order, so the first young row ends the search: nothing younger is touched.
std::size_t PruneLeading(sqlite::Database& db, const std::string& table, std::int64_t cutMs) {
  auto oldest = db.Prepare("SELECT t.session, s.started_ms FROM " + table +
                           " t JOIN session s ON s.id = t.session ORDER BY t.session, t.seq LIMIT 1");
  if (!oldest.Step()) return 0;
  const std::int64_t session = oldest.Int(0);
  const std::int64_t started = oldest.Int(1);
  auto rows = db.Prepare("SELECT seq, steady_ms FROM " + table + " WHERE session = ?1 ORDER BY seq LIMIT ?2");
  rows.Bind(1, session).Bind(2, static_cast<std::int64_t>(kPruneStepRows));
  std::optional<std::int64_t> lastOld;
  while (rows.Step() && started + rows.Int(1) < cutMs) lastOld = rows.Int(0);
  if (!lastOld) return 0;
  auto drop = db.Prepare("DELETE FROM " + table + " WHERE session = ?1 AND seq <= ?2");
  drop.Bind(1, session).Bind(2, *lastOld).Step();
  return static_cast<std::size_t>(db.Changes());
}

}  // namespace

std::size_t PruneStep(sqlite::Database& db, const RetentionPolicy& policy, std::int64_t nowMs,
                      const std::function<void()>& beforeCommit) {
  sqlite::Transaction transaction(db);
  std::size_t deleted = PruneLeading(db, "sample", nowMs - Ms(policy.fullResolution));
  const std::int64_t longCut = nowMs - Ms(policy.minutes);
  for (const char* table : {"minute", "event", "settings_block", "calibration"}) {
    if (deleted >= kPruneStepRows) break;
    deleted += PruneLeading(db, table, longCut);
  }
  if (deleted == 0) {
    // Sessions that ended before the long span and have nothing left.
    auto drop = db.Prepare(
        "DELETE FROM session WHERE coalesce(ended_ms, started_ms) < ?1"
        " AND NOT EXISTS (SELECT 1 FROM sample WHERE session = session.id)"
        " AND NOT EXISTS (SELECT 1 FROM minute WHERE session = session.id)"
        " AND NOT EXISTS (SELECT 1 FROM event WHERE session = session.id)"
        " AND NOT EXISTS (SELECT 1 FROM settings_block WHERE session = session.id)"
        " AND NOT EXISTS (SELECT 1 FROM calibration WHERE session = session.id)"
        " AND id < (SELECT max(id) FROM session)");
    drop.Bind(1, longCut).Step();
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
