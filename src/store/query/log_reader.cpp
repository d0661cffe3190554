/*
 * Turns the rows of the SQLite log into plain records over one read-only connection, which all the
 * queries share. Time ranges are half-open, with `from` included and `to` left out, and select on
 * the wall time, while the rows still come in session and seq order. Samples go to a visitor one
 * at a time; the other queries gather their whole result before returning it. Columns are fetched
 * by position, so a SELECT and the indexes read below it must change together. The only file
 * written to is the target of a backup.
 */
#include "store/query/log_reader.h"

#include <algorithm>
#include <sqlite3.h>
#include <system_error>

#include "store/sqlite/error.h"

namespace store {
namespace {

using std::chrono::milliseconds;

model::WallTime Wall(std::int64_t ms) { return model::WallTime{milliseconds{ms}}; }
// The inverse of Wall as long as WallTime ticks in milliseconds: the raw count is bound against
// t_ms with no cast.
std::int64_t Ms(model::WallTime time) { return time.time_since_epoch().count(); }

// Columns 0 to 3 of every row query: session, seq, t_ms, steady_ms.
RowPlace Place(const sqlite::Statement& row) { return {row.Int(0), row.Int(1), Wall(row.Int(2)), row.Int(3)}; }

template <typename Block>
Block BlockOf(std::span<const std::uint8_t> bytes) {
  Block block;
  // The smaller of the two sizes bounds the copy: a longer blob is cut off, and a shorter one
  // fills only the front of the block.
  std::copy_n(bytes.begin(), std::min(bytes.size(), block.bytes.size()), block.bytes.begin());
  return block;
}

}  // namespace

LogReader::LogReader(const std::filesystem::path& file, const std::string& vfs)
    : file_(file), db_(file, sqlite::Database::Mode::ReadOnly, vfs) {
  // A lock held by another connection is waited for, rather than failing the query at once.
  db_.SetBusyTimeout(1000);
}

std::vector<SessionRecord> LogReader::Sessions() {
  auto row = db_.Prepare(
      "SELECT id, started_ms, ended_ms, coalesce(end_reason, ''), program, version, adapter_path, adapter_strings"
      " FROM session ORDER BY id");
  std::vector<SessionRecord> sessions;
  while (row.Step()) {
    SessionRecord s{row.Int(0), Wall(row.Int(1)), std::nullopt, row.Text(3), row.Text(4),
                    row.Text(5), row.Text(6),     row.Text(7)};
    if (const auto ended = row.OptionalInt(2)) s.ended = Wall(*ended);
    sessions.push_back(std::move(s));
  }
  return sessions;
}

void LogReader::Samples(model::WallTime from, model::WallTime to,
                        const std::function<void(const SampleRecord&)>& visit) {
  // Session 0 makes the lower id bound 0, so the time range alone decides.
  Samples(from, to, 0, visit);
}

// Rows are visited while the statement is still stepping. An exception from `visit` ends the read
// and passes to the caller, which is how ReadLoggedPast stops early.
void LogReader::Samples(model::WallTime from, model::WallTime to, std::int64_t firstSession,
                        const std::function<void(const SampleRecord&)>& visit) {
  auto row = db_.Prepare(
      "SELECT session, seq, t_ms, steady_ms, block FROM sample WHERE id >= ?3 AND t_ms >= ?1 AND t_ms < ?2"
      " ORDER BY id");
  // The session fills the id's upper bits, so the shift gives the lowest id it can have: session 3
  // starts at 3 << 32 = 12884901888. A negative session counts as 0.
  row.Bind(1, Ms(from)).Bind(2, Ms(to)).Bind(3, std::max<std::int64_t>(firstSession, 0) << 32);
  while (row.Step()) {
    SampleRecord sample{Place(row), std::nullopt};
    // A NULL block stays none, which keeps a poll without a reply apart from a reply whose bytes
    // are all zero.
    if (!row.IsNull(4)) sample.block = BlockOf<protocol::TStatusBlock>(row.Blob(4));
    visit(sample);
  }
}

// The range is tested against the minute's start, so a minute that began before `from` is left out
// even if it runs past it.
std::vector<MinuteRecord> LogReader::Minutes(model::WallTime from, model::WallTime to) {
  auto row = db_.Prepare(
      "SELECT session, seq, t_ms, steady_ms, polls, replies, cell1_min_mv, cell1_max_mv, cell2_min_mv, cell2_max_mv,"
      " cell3_min_mv, cell3_max_mv, cell4_min_mv, cell4_max_mv, spread_min_mv, spread_max_mv, battery_min_mv,"
      " battery_max_mv, temperature_min_c, temperature_max_c, marks, joined FROM minute WHERE t_ms >= ?1 AND t_ms < ?2"
      " ORDER BY session, seq");
  row.Bind(1, Ms(from)).Bind(2, Ms(to));
  std::vector<MinuteRecord> minutes;
  while (row.Step()) {
    MinuteRecord m{Place(row), row.Int(4), row.Int(5), {}, {}, static_cast<std::uint8_t>(row.Int(20))};
    // The least and greatest values alternate from column 6 on: v = 0 reads columns 6 and 7 (cell
    // 1), v = 6 reads 18 and 19 (temperature). Marks and joined follow at 20 and 21.
    for (int v = 0; v < 7; ++v) {
      m.low[static_cast<std::size_t>(v)] = row.OptionalInt(6 + 2 * v);
      m.high[static_cast<std::size_t>(v)] = row.OptionalInt(7 + 2 * v);
    }
    m.joined = row.Int(21) != 0;
    minutes.push_back(m);
  }
  return minutes;
}

std::vector<EventRecord> LogReader::Events(model::WallTime from, model::WallTime to) {
  auto row = db_.Prepare(
      "SELECT session, seq, t_ms, steady_ms, kind, detail FROM event WHERE t_ms >= ?1 AND t_ms < ?2"
      " ORDER BY session, seq, id");
  row.Bind(1, Ms(from)).Bind(2, Ms(to));
  std::vector<EventRecord> events;
  while (row.Step()) events.push_back({Place(row), row.Text(4), row.Text(5)});
  return events;
}

// Each subquery yields at most one id, so the joins never repeat an event, and LEFT JOIN keeps one
// without context. For an event at session 2, seq 40, a sample with seq 40 still counts, but a
// settings block must have seq 39 or less, or come from an earlier session. Written blocks are
// passed over.
std::vector<EventContextRecord> LogReader::EventsWithContext(model::WallTime from, model::WallTime to) {
  // A sample's id is session << 32 | seq and shares the seq counter with the
  // session's events, so the sample before an event is the greatest id below
  // the event's own place, no lower than its session's first.
  auto row = db_.Prepare(
      "SELECT e.session, e.seq, e.t_ms, e.steady_ms, e.kind, e.detail,"
      " s.session, s.seq, s.t_ms, s.steady_ms, s.block,"
      " b.session, b.seq, b.t_ms, b.steady_ms, b.direction, b.outcome, b.block, b.id"
      " FROM event e"
      " LEFT JOIN sample s ON s.id = (SELECT id FROM sample WHERE id <= (e.session << 32 | e.seq)"
      "   AND id >= (e.session << 32) AND block IS NOT NULL ORDER BY id DESC LIMIT 1)"
      " LEFT JOIN settings_block b ON b.id = (SELECT id FROM settings_block WHERE direction = 'read'"
      "   AND (session < e.session OR (session = e.session AND seq < e.seq)) ORDER BY session DESC, seq DESC"
      "   LIMIT 1)"
      " WHERE e.t_ms >= ?1 AND e.t_ms < ?2 ORDER BY e.session, e.seq, e.id");
  row.Bind(1, Ms(from)).Bind(2, Ms(to));
  std::vector<EventContextRecord> events;
  while (row.Step()) {
    EventContextRecord record{{Place(row), row.Text(4), row.Text(5)}, std::nullopt, std::nullopt};
    // Column 6 is the sample's session, NULL when the join found none. A sample that was found has
    // a block, as the subquery asks for one.
    if (!row.IsNull(6)) {
      record.sample = SampleRecord{{row.Int(6), row.Int(7), Wall(row.Int(8)), row.Int(9)},
                                   BlockOf<protocol::TStatusBlock>(row.Blob(10))};
    }
    if (!row.IsNull(11)) {
      record.settingsRead = SettingsBlockRecord{{row.Int(11), row.Int(12), Wall(row.Int(13)), row.Int(14)},
                                                row.Text(15), row.Text(16),
                                                BlockOf<protocol::TSettingsBlock>(row.Blob(17)), row.Int(18)};
    }
    events.push_back(std::move(record));
  }
  return events;
}

std::vector<SettingsBlockRecord> LogReader::SettingsBlocks() {
  auto row = db_.Prepare(
      "SELECT session, seq, t_ms, steady_ms, direction, outcome, block, id FROM settings_block"
      " ORDER BY session, seq, id");
  std::vector<SettingsBlockRecord> blocks;
  while (row.Step()) {
    blocks.push_back(
        {Place(row), row.Text(4), row.Text(5), BlockOf<protocol::TSettingsBlock>(row.Blob(6)), row.Int(7)});
  }
  return blocks;
}

std::vector<CalibrationRecord> LogReader::Calibrations() {
  auto row = db_.Prepare("SELECT session, seq, t_ms, steady_ms, record FROM calibration ORDER BY session, seq, id");
  std::vector<CalibrationRecord> records;
  while (row.Step()) records.push_back({Place(row), row.Text(4)});
  return records;
}

LogStats LogReader::Stats() {
  LogStats stats;
  std::error_code error;
  for (const char* suffix : {"", "-wal"}) {
    std::filesystem::path part = file_;
    part += suffix;
    const auto size = std::filesystem::file_size(part, error);
    // A part that is missing, such as the WAL, sets the error and adds nothing; a successful call
    // clears it again.
    if (!error) stats.fileBytes += size;
  }
  stats.sessions = db_.QueryInt("SELECT count(*) FROM session");
  stats.samples = db_.QueryInt("SELECT count(*) FROM sample");
  stats.minutes = db_.QueryInt("SELECT count(*) FROM minute");
  stats.events = db_.QueryInt("SELECT count(*) FROM event");
  stats.settingsBlocks = db_.QueryInt("SELECT count(*) FROM settings_block");
  stats.calibrations = db_.QueryInt("SELECT count(*) FROM calibration");
  auto span = db_.Prepare(
      "SELECT min(t), max(t) FROM (SELECT t_ms AS t FROM sample UNION ALL SELECT t_ms FROM minute"
      " UNION ALL SELECT t_ms FROM event)");
  // An aggregate without GROUP BY returns a row even over empty tables, with NULL in it, so Step
  // alone does not show that there is a time.
  if (span.Step() && !span.IsNull(0)) {
    stats.oldest = Wall(span.Int(0));
    stats.newest = Wall(span.Int(1));
  }
  // The sample table's pages (dbstat where SQLite has it, else the whole file)
  // shared out over the days by their sample counts.
  std::int64_t tableBytes = static_cast<std::int64_t>(stats.fileBytes);
  // Where dbstat is not available the query throws, and the file size set above stands.
  try {
    tableBytes = db_.QueryInt("SELECT coalesce(sum(pgsize), 0) FROM dbstat WHERE name = 'sample'");
  } catch (const sqlite::Error&) {
  }
  // Integer division numbers the days since the epoch in UTC; multiplying back below gives the
  // day's midnight.
  auto days = db_.Prepare("SELECT t_ms / 86400000, count(*) FROM sample GROUP BY 1 ORDER BY 1");
  while (days.Step()) {
    const std::int64_t samples = days.Int(1);
    // Multiplying first keeps small shares from rounding to zero: 250 of 1000 samples in a table
    // of 1000000 bytes get 250000. The test avoids dividing by zero.
    const std::int64_t bytes = stats.samples > 0 ? tableBytes * samples / stats.samples : 0;
    stats.days.push_back({Wall(days.Int(0) * 86'400'000), samples, bytes});
  }
  return stats;
}

std::vector<std::string> LogReader::IntegrityCheck() {
  auto row = db_.Prepare("PRAGMA integrity_check");
  std::vector<std::string> lines;
  while (row.Step()) lines.push_back(row.Text(0));
  return lines;
}

void LogReader::Backup(const std::filesystem::path& to) {
  // SQLite's online backup, not VACUUM INTO: that fails on a read-only
  // connection to tables with computed columns (SQLite 3.40). The copy is
  // taken in one step, so it is the file of one moment.
  std::error_code error;
  // If the size cannot be read, file_size returns its largest value, so the target counts as
  // taken.
  if (std::filesystem::exists(to, error) && std::filesystem::file_size(to, error) > 0) {
    throw sqlite::Error(SQLITE_CANTOPEN, "copying the log: " + to.string() + " exists already");
  }
  sqlite::Database target(to, sqlite::Database::Mode::Create);
  sqlite3_backup* copy = sqlite3_backup_init(target.Handle(), "main", db_.Handle(), "main");
  // SQLite leaves the error of a failed init in the target's connection, not the source's.
  if (!copy) sqlite::Check(sqlite3_errcode(target.Handle()), target.Handle(), "copying the log");
  const int rc = sqlite3_backup_step(copy, -1);
  // Finished before rc is looked at, so that the backup object is released on failure too.
  sqlite3_backup_finish(copy);
  if (rc != SQLITE_DONE) sqlite::Check(rc, target.Handle(), "copying the log");
}

}  // namespace store
