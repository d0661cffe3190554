/*
 * Writes session, sample, minute, event, settings and calibration rows through statements prepared
 * once and reused. Session comes first, since the id it returns keys the other rows. Each method
 * binds its parameters, steps once and resets; bindings outlive a reset, so each run must bind
 * every parameter again, NULLs included. No transaction is opened here: grouping rows into one is
 * up to the caller.
 */
#include "store/writer/batch_insert.h"

#include <cmath>
#include <limits>

namespace store {
namespace {

std::int64_t Ms(model::WallTime time) { return time.time_since_epoch().count(); }

// Binds a stamp to parameters 2 to 4 after the session in 1.
void BindStamp(sqlite::Statement& statement, std::int64_t session, const model::JournalStamp& stamp) {
  statement.Bind(1, session)
      .Bind(2, static_cast<std::int64_t>(stamp.seq))
      .Bind(3, Ms(stamp.utc))
      .Bind(4, static_cast<std::int64_t>(stamp.steady.count()));
}

// A voltage no cell or battery can show (a garbled block) is left NULL; the
// block itself keeps what came.
std::optional<std::int64_t> Millivolts(float volts) {
  // Rounded to the nearest millivolt: 3.2994 V becomes 3299.4 and is stored as 3299.
  const double mv = std::round(static_cast<double>(volts) * 1000.0);
  // NaN and infinities are caught as well as values beyond 1e9 mV either way, so the cast below
  // stays within 64 bits.
  if (!std::isfinite(mv) || mv < -1e9 || mv > 1e9) return std::nullopt;
  return static_cast<std::int64_t>(mv);
}

// Turns an extreme that was never fed a value into NULL, so that the fold's starting value does
// not reach the table.
std::optional<std::int64_t> Folded(std::int64_t value, bool seen) {
  if (!seen) return std::nullopt;
  return value;
}

}  // namespace

BatchInsert::BatchInsert(sqlite::Database& db)
    : db_(db),
      session_(db.Prepare("INSERT INTO session(started_ms, alive_ms, program, version, adapter_path,"
                          " adapter_strings) VALUES (?1, ?1, ?2, ?3, ?4, ?5)")),
      sample_(db.Prepare("INSERT OR REPLACE INTO sample(id, t_ms, steady_ms, cell1_mv, cell2_mv, cell3_mv, cell4_mv,"
                         " battery_mv, block) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)")),
      minute_(db.Prepare("INSERT OR REPLACE INTO minute(session, seq, t_ms, steady_ms, polls, replies, joined,"
                         " cell1_min_mv, cell1_max_mv, cell2_min_mv, cell2_max_mv, cell3_min_mv, cell3_max_mv,"
                         " cell4_min_mv, cell4_max_mv, spread_min_mv, spread_max_mv, battery_min_mv,"
                         " battery_max_mv, temperature_min_c, temperature_max_c, marks) VALUES (?1, ?2, ?3, ?4,"
                         " ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22)")),
      event_(db.Prepare("INSERT INTO event(session, seq, t_ms, steady_ms, kind, detail)"
                        " VALUES (?1, ?2, ?3, ?4, ?5, ?6)")),
      settings_(db.Prepare("INSERT INTO settings_block(session, seq, t_ms, steady_ms, direction, outcome, block)"
                           " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)")),
      calibration_(db.Prepare("INSERT INTO calibration(session, seq, t_ms, steady_ms, record)"
                              " VALUES (?1, ?2, ?3, ?4, ?5)")),
      end_(db.Prepare("UPDATE session SET ended_ms = ?2, end_reason = ?3, alive_ms = ?4 WHERE id = ?1")),
      alive_(db.Prepare("UPDATE session SET alive_ms = ?2,"
                        " ended_ms = CASE WHEN end_reason = 'crashed' THEN NULL ELSE ended_ms END,"
                        " end_reason = CASE WHEN end_reason = 'crashed' THEN NULL ELSE end_reason END"
                        " WHERE id = ?1")) {}

// The start time fills both started_ms and alive_ms, since ?1 appears twice in the SQL. The id is
// read straight after the insert, before another insert on this connection can change it.
std::int64_t BatchInsert::Session(const SessionBeginRow& row) {
  session_.Bind(1, Ms(row.stamp.utc))
      .Bind(2, row.info.program)
      .Bind(3, row.info.version)
      .Bind(4, row.info.adapterPath)
      .Bind(5, row.info.adapterStrings);
  session_.Step();
  session_.Reset();
  return db_.LastInsertRowid();
}

void BatchInsert::Sample(std::int64_t session, const SampleRow& row) {
  // The rowid packs session and seq; a seq beyond 32 bits (a century of polls) is not kept.
  if (row.stamp.seq > kSeqMask) return;
  // The id is the key, so writing the same session and seq again replaces the row instead of
  // failing.
  sample_.Bind(1, SampleId(session, static_cast<std::int64_t>(row.stamp.seq)))
      .Bind(2, Ms(row.stamp.utc))
      .Bind(3, static_cast<std::int64_t>(row.stamp.steady.count()));
  if (row.block) {
    const protocol::TStatusBlock& b = *row.block;
    sample_.Bind(4, Millivolts(b.Cell1Voltage()))
        .Bind(5, Millivolts(b.Cell2Voltage()))
        .Bind(6, Millivolts(b.Cell3Voltage()))
        .Bind(7, Millivolts(b.Cell4Voltage()))
        .Bind(8, Millivolts(b.BatteryVoltage()))
        .Bind(9, std::span<const std::uint8_t>(b.bytes));
  } else {
    // A poll without a reply still gets a row with its times. The NULLs must be bound, or the
    // previous sample's voltages and block would be stored again.
    for (int column = 4; column <= 9; ++column) sample_.BindNull(column);
  }
  sample_.Step();
  sample_.Reset();
}

void BatchInsert::Minute(std::int64_t session, const MinuteRow& row) {
  minute_.Bind(1, session)
      .Bind(2, row.seq)
      .Bind(3, row.startMs)
      .Bind(4, row.steadyMs)
      .Bind(5, row.polls)
      .Bind(6, row.replies)
      .Bind(7, std::int64_t{row.joined ? 1 : 0});
  for (std::size_t v = 0; v < row.low.size(); ++v) {
    // A low still at the largest integer means that no value came in for this quantity, and then
    // its high is not used either.
    const bool seen = row.low[v] != std::numeric_limits<std::int64_t>::max();
    // Low and high sit side by side from parameter 8: v = 0 gives 8 and 9 (cell 1), v = 4 gives 16
    // and 17 (spread).
    const int column = 8 + 2 * static_cast<int>(v);
    minute_.Bind(column, Folded(row.low[v], seen)).Bind(column + 1, Folded(row.high[v], seen));
  }
  minute_.Bind(22, std::int64_t{row.marks});
  minute_.Step();
  minute_.Reset();
}

// Parameters 1 to 4 come from BindStamp, so the statement's own columns start at 5; Settings and
// Calibration follow the same layout.
void BatchInsert::Event(std::int64_t session, const EventRow& row) {
  BindStamp(event_, session, row.stamp);
  event_.Bind(5, row.kind).Bind(6, row.detail);
  event_.Step();
  event_.Reset();
}

void BatchInsert::Settings(std::int64_t session, const SettingsBlockRow& row) {
  BindStamp(settings_, session, row.stamp);
  settings_.Bind(5, row.direction).Bind(6, row.outcome).Bind(7, std::span<const std::uint8_t>(row.block.bytes));
  settings_.Step();
  settings_.Reset();
}

void BatchInsert::Calibration(std::int64_t session, const CalibrationRow& row) {
  BindStamp(calibration_, session, row.stamp);
  calibration_.Bind(5, row.record);
  calibration_.Step();
  calibration_.Reset();
}

// The end also counts as the last sign of life. The update goes by id alone, so a real end
// replaces a crash mark set earlier.
void BatchInsert::End(std::int64_t session, const SessionEndRow& row) {
  end_.Bind(1, session).Bind(2, Ms(row.stamp.utc)).Bind(3, row.reason).Bind(4, Ms(row.stamp.utc));
  end_.Step();
  end_.Reset();
}

// Takes back a crash mark only; a session ended for another reason keeps its end. Both CASEs in
// the SQL see end_reason as it was before the update, so the time and the reason are cleared
// together.
void BatchInsert::Alive(std::int64_t session, std::int64_t nowMs) {
  alive_.Bind(1, session).Bind(2, nowMs);
  alive_.Step();
  alive_.Reset();
}

// Session 3, seq 5 gives 3 * 2^32 + 5 = 12884901893. A seq wider than 32 bits would spill into the
// session's bits, which is why Sample turns it away first.
std::int64_t SampleId(std::int64_t session, std::int64_t seq) { return (session << 32) | seq; }

// The id range covers just one session's samples, so the subquery walks the primary key. SQLite's
// two-argument max is NULL if either side is, hence a coalesce to started_ms on both: a session
// without samples or sign of life ends when it began.
std::size_t MarkCrashedSessions(sqlite::Database& db, std::int64_t staleBeforeMs) {
  // Ended at its last poll, or at its last sign of life when that is later.
  auto mark = db.Prepare(
      "UPDATE session SET end_reason = 'crashed', ended_ms = max(coalesce(alive_ms, started_ms),"
      " coalesce((SELECT max(t_ms) FROM sample WHERE sample.id BETWEEN session.id << 32 AND"
      " (session.id << 32) | 0xFFFFFFFF), started_ms))"
      " WHERE end_reason IS NULL AND coalesce(alive_ms, started_ms) < ?1");
  // The comparison is strict: a session last alive exactly at the limit is not marked.
  mark.Bind(1, staleBeforeMs).Step();
  return static_cast<std::size_t>(db.Changes());
}

}  // namespace store
