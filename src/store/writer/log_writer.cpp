#include "store/writer/log_writer.h"

#include <algorithm>
#include <sqlite3.h>
#include <utility>

#include "store/sqlite/error.h"
#include "store/sqlite/transaction.h"
#include "store/writer/batch_insert.h"
#include "store/writer/log_file.h"

namespace store {
namespace {

// Retention runs after this much session time has passed, not after every batch.
constexpr std::int64_t kPruneEveryMs = 60'000;

template <class... F>
struct Overload : F... {
  using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

// JSON as text; a string that is not UTF-8 is kept with its bad bytes replaced
// rather than thrown on the caller's thread.
std::string JsonText(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// A settings write or a calibration is worth a sync of its own: it survives a
// power loss too, where a poll may not.
bool Valuable(const std::vector<PendingRow>& batch) {
  return std::any_of(batch.begin(), batch.end(), [](const PendingRow& row) {
    if (const auto* settings = std::get_if<SettingsBlockRow>(&row.row)) return settings->direction == "written";
    return std::holds_alternative<CalibrationRow>(row.row);
  });
}

bool DamagedFile(int code) { return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB; }

const model::JournalStamp& StampOf(const PendingRow& row) {
  return std::visit([](const auto& r) -> const model::JournalStamp& { return r.stamp; }, row.row);
}

}  // namespace

LogWriter::LogWriter(WriterOptions options) : options_(std::move(options)) {
  thread_ = std::thread([this] { Run(); });
}

LogWriter::~LogWriter() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void LogWriter::Queue(PendingRow::Row row, bool urgent, bool newSession) {
  {
    std::lock_guard lock(mutex_);
    if (readOnly_) return;
    if (newSession) ++currentSession_;
    pending_.push_back({currentSession_, std::move(row)});
    urgent_ = urgent_ || urgent;
  }
  if (urgent) wake_.notify_one();
}

void LogWriter::BeginSession(const model::JournalStamp& stamp, const model::SessionInfo& info) {
  Queue(SessionBeginRow{stamp, info}, true, true);
}

void LogWriter::Poll(const model::JournalStamp& stamp, const protocol::TStatusBlock* block) {
  SampleRow sample{stamp, std::nullopt};
  if (block) sample.block = *block;
  std::lock_guard lock(mutex_);
  if (readOnly_) return;
  pending_.push_back({currentSession_, sample});
  if (++pendingPolls_ > options_.maxPendingPolls) DropOldestPolls();
}

void LogWriter::Event(const model::JournalStamp& stamp, model::JournalEvent event, const nlohmann::json& detail) {
  Queue(EventRow{stamp, std::string(model::JournalEventName(event)), JsonText(detail)}, true);
}

void LogWriter::Settings(const model::JournalStamp& stamp, model::SettingsDirection direction,
                         const protocol::TSettingsBlock& block, std::string_view outcome) {
  Queue(SettingsBlockRow{stamp, std::string(model::SettingsDirectionName(direction)), std::string(outcome), block},
        true);
}

void LogWriter::Calibration(const model::JournalStamp& stamp, const nlohmann::json& record) {
  Queue(CalibrationRow{stamp, JsonText(record)}, true);
}

void LogWriter::EndSession(const model::JournalStamp& stamp, std::string_view reason) {
  Queue(SessionEndRow{stamp, std::string(reason)}, true);
}

void LogWriter::DropOldestPolls() {
  // A tenth at a time, so that a long failure costs one pass per 11,000 polls.
  std::size_t drop = std::max<std::size_t>(1, options_.maxPendingPolls / 10);
  droppedPolls_ += drop;
  pendingPolls_ -= drop;
  std::erase_if(pending_, [&drop](const PendingRow& row) {
    if (drop == 0 || !std::holds_alternative<SampleRow>(row.row)) return false;
    --drop;
    return true;
  });
}

void LogWriter::Flush() {
  std::unique_lock lock(mutex_);
  const std::uint64_t ticket = ++flushWanted_;
  wake_.notify_one();
  flushed_.wait(lock, [&] { return flushDone_ >= ticket; });
}

LogStatus LogWriter::Status() const {
  std::lock_guard lock(mutex_);
  return status_;
}

void LogWriter::Run() {
  std::unique_lock lock(mutex_);
  auto deadline = std::chrono::steady_clock::now() + options_.commitEvery;
  std::vector<PendingRow> batch;
  for (;;) {
    wake_.wait_until(lock, deadline, [&] { return stop_ || urgent_ || flushWanted_ > flushDone_; });
    const bool closing = stop_;
    const std::uint64_t ticket = flushWanted_;
    const bool flushing = ticket > flushDone_;
    batch.clear();
    batch.swap(pending_);
    pending_.reserve(batch.capacity());
    pendingPolls_ = 0;
    urgent_ = false;
    lock.unlock();

    const bool written = Write(batch, closing);
    if (written) Prune(flushing || closing);

    lock.lock();
    if (!written && !closing && !readOnly_) {
      // Back to the front of the queue, in their order, for the next try.
      pending_.insert(pending_.begin(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
      pendingPolls_ = static_cast<std::size_t>(std::count_if(
          pending_.begin(), pending_.end(), [](const PendingRow& r) { return std::holds_alternative<SampleRow>(r.row); }));
      if (pendingPolls_ > options_.maxPendingPolls) DropOldestPolls();
    }
    if (closing) {
      if (!written && !batch.empty()) {
        const auto polls = static_cast<std::size_t>(std::count_if(
            batch.begin(), batch.end(), [](const PendingRow& r) { return std::holds_alternative<SampleRow>(r.row); }));
        lock.unlock();
        Report({LogStatus::State::Lost, LostAtEndMessage(options_.file, failureCode_, polls, batch.size() - polls)});
        lock.lock();
      }
      if (db_) {
        // A clean close leaves no WAL behind.
        try {
          db_->Exec("PRAGMA wal_checkpoint(TRUNCATE)");
        } catch (const sqlite::Error&) {
        }
      }
      insert_.reset();
      db_.reset();
      flushDone_ = ticket;
      flushed_.notify_all();
      return;
    }
    flushDone_ = ticket;
    flushed_.notify_all();
    deadline = std::chrono::steady_clock::now() + (written ? options_.commitEvery : options_.retryEvery);
  }
}

bool LogWriter::Open() {
  if (db_) return true;
  if (readOnly_) return false;
  if (std::chrono::steady_clock::now() < nextOpen_) return false;
  try {
    const std::function<void()> migrating = [this] {
      if (options_.atStage) options_.atStage(WriterStage::MigrationStepApplied);
    };
    OpenedLog opened =
        OpenLogForWriting(options_.file, options_.busyTimeout, std::chrono::system_clock::now(), options_.vfs, migrating);
    if (!opened.db) {
      {
        std::lock_guard lock(mutex_);
        readOnly_ = true;
        pending_.clear();
      }
      Report({LogStatus::State::ReadOnly, opened.notice});
      return false;
    }
    insert_.reset();
    db_ = std::move(opened.db);
    // The file may be a fresh one: every session is written into it anew.
    if (!opened.notice.empty()) {
      for (auto& [number, session] : sessions_) session.id.reset();
      Report({LogStatus::State::Logging, opened.notice});
    }
    MarkCrashed();
    return true;
  } catch (const sqlite::Error& e) {
    Failed(e.code(), e.what());
  } catch (const std::filesystem::filesystem_error& e) {
    Failed(SQLITE_CANTOPEN, e.what());
  }
  return false;
}

bool LogWriter::Write(const std::vector<PendingRow>& batch, bool closing) {
  // With nothing to write, an open file still hears that its sessions are alive now and then.
  const bool quiet = std::chrono::steady_clock::now() - aliveAt_ < options_.aliveEvery;
  if (batch.empty() && !closing && (!db_ || quiet)) return true;
  if (!Open()) return false;
  // What a failed batch must not leave behind: the minutes folded and the ids taken.
  std::map<std::uint32_t, Session> before = sessions_;
  const std::size_t refusedBefore = refusedRows_;
  const bool valuable = Valuable(batch);
  try {
    if (valuable) db_->Exec("PRAGMA synchronous = FULL");
    if (!insert_) insert_.emplace(*db_);
    BatchInsert& insert = *insert_;
    sqlite::Transaction transaction(*db_);
    for (const PendingRow& row : batch) WriteRow(insert, row);
    if (closing) {
      // Minutes still open when the program goes are kept as they are.
      for (auto& [number, session] : sessions_) {
        if (auto minute = session.minutes.Close(); minute && session.id) insert.Minute(*session.id, *minute);
      }
    }
    const std::int64_t now = NowMs();
    for (auto& [number, session] : sessions_) {
      if (session.id && !session.ended) insert.Alive(*session.id, now);
    }
    if (options_.atStage) options_.atStage(WriterStage::BatchInserted);
    transaction.Commit();
    if (valuable) db_->Exec("PRAGMA synchronous = NORMAL");
    aliveAt_ = std::chrono::steady_clock::now();
  } catch (const sqlite::Error& e) {
    sessions_ = std::move(before);
    refusedRows_ = refusedBefore;
    insert_.reset();
    db_.reset();  // reopened at the next try, which also finds a file that changed meanwhile
    if (DamagedFile(e.code())) {
      Damaged(e.what());
    } else {
      Failed(e.code(), e.what());
    }
    return false;
  }
  if (refusedRows_ > refusedBefore) {
    Report({status_.state, std::to_string(refusedRows_ - refusedBefore) + " rows were refused by the bench log (" +
                               options_.file.string() + ") and left out."});
  }
  std::size_t dropped = 0;
  {
    std::lock_guard lock(mutex_);
    dropped = std::exchange(droppedPolls_, 0);
  }
  if (status_.state == LogStatus::State::Failing) {
    std::string words = "The bench log is written again (" + options_.file.string() + ").";
    if (dropped > 0) {
      words += ' ';
      words += std::to_string(dropped);
      words += " polls could not be kept meanwhile.";
    }
    Report({LogStatus::State::Logging, words});
  }
  return true;
}

std::int64_t LogWriter::SessionId(BatchInsert& insert, std::uint32_t number) {
  Session& session = sessions_.at(number);
  if (!session.id) session.id = insert.Session(session.begin);
  return *session.id;
}

void LogWriter::WriteRow(BatchInsert& insert, const PendingRow& row) {
  if (const auto* begin = std::get_if<SessionBeginRow>(&row.row)) {
    sessions_[row.session] = Session{*begin, std::nullopt, {}};
  }
  const auto found = sessions_.find(row.session);
  if (found == sessions_.end()) return;  // a row before any session: nowhere to put it
  const std::int64_t id = SessionId(insert, row.session);
  Session& session = found->second;
  try {
    WriteRowOf(insert, id, session, row);
  } catch (const sqlite::Error& e) {
    // A row the file refuses is left out (the statement alone is undone);
    // it must not hold back every row after it.
    if (e.primary() != SQLITE_CONSTRAINT) throw;
    ++refusedRows_;
  }
}

void LogWriter::WriteRowOf(BatchInsert& insert, std::int64_t id, Session& session, const PendingRow& row) {
  const model::JournalStamp& stamp = StampOf(row);
  // Retention's now is the current session's own time: a session begun after
  // the clock was stepped back makes older sessions look younger, never older.
  nowMs_ = session.begin.stamp.utc.time_since_epoch().count() + stamp.steady.count();
  std::visit(Overload{
                 [](const SessionBeginRow&) {},
                 [&](const SampleRow& sample) {
                   if (auto minute = session.minutes.Add(sample.stamp, sample.block ? &*sample.block : nullptr)) {
                     insert.Minute(id, *minute);
                   }
                   insert.Sample(id, sample);
                 },
                 [&](const EventRow& event) { insert.Event(id, event); },
                 [&](const SettingsBlockRow& settings) { insert.Settings(id, settings); },
                 [&](const CalibrationRow& calibration) { insert.Calibration(id, calibration); },
                 [&](const SessionEndRow& end) {
                   if (auto minute = session.minutes.Close()) insert.Minute(id, *minute);
                   insert.End(id, end);
                   session.ended = true;
                 },
             },
             row.row);
}

void LogWriter::Prune(bool toTheEnd) {
  if (!db_ || nowMs_ == 0) return;
  if (!toTheEnd && nowMs_ >= prunedAtMs_ && nowMs_ - prunedAtMs_ < kPruneEveryMs) return;
  try {
    const std::function<void()> beforeCommit = [this] {
      if (options_.atStage) options_.atStage(WriterStage::PruneStepDeleted);
    };
    MarkCrashed();
    for (;;) {
      if (PruneStep(*db_, options_.retention, nowMs_, beforeCommit, &pruned_) == 0) break;
      // Rows that must go in at once go first; pruning goes on after them.
      std::lock_guard lock(mutex_);
      if ((urgent_ || stop_) && !toTheEnd) return;
    }
    ReleaseFreePages(*db_);
    prunedAtMs_ = nowMs_;
  } catch (const sqlite::Error& e) {
    insert_.reset();
    db_.reset();
    if (DamagedFile(e.code())) {
      Damaged(e.what());
    } else {
      Failed(e.code(), e.what());
    }
  }
}

void LogWriter::MarkCrashed() {
  const auto stale = std::chrono::duration_cast<std::chrono::milliseconds>(3 * options_.aliveEvery).count();
  try {
    MarkCrashedSessions(*db_, NowMs() - stale);
  } catch (const sqlite::Error&) {
    // Only a mark; the next pass tries again.
  }
}

void LogWriter::Damaged(const std::string& what) {
  // The file is checked whole before it is given up: a damaged page seen by
  // one statement is damage, a busy or failing disk is not.
  try {
    sqlite::Database check(options_.file, sqlite::Database::Mode::ReadOnly, options_.vfs);
    auto lines = check.Prepare("PRAGMA quick_check(1)");
    if (lines.Step() && lines.Text(0) == "ok") {
      Failed(SQLITE_CORRUPT, what);
      return;
    }
  } catch (const sqlite::Error&) {
  }
  try {
    const auto aside = MoveAside(options_.file, std::chrono::system_clock::now());
    for (auto& [number, session] : sessions_) session.id.reset();
    pruned_ = {};
    Report({LogStatus::State::Logging, DamagedNotice(options_.file, "the file is damaged", aside)});
  } catch (const std::filesystem::filesystem_error&) {
    Failed(SQLITE_CORRUPT, what);
  }
}

void LogWriter::Failed(int code, const std::string&) {
  failureCode_ = code;
  nextOpen_ = std::chrono::steady_clock::now() + options_.retryEvery;
  if (status_.state == LogStatus::State::Failing) return;
  Report({LogStatus::State::Failing, FailureMessage(options_.file, code)});
}

void LogWriter::Report(LogStatus status) {
  {
    std::lock_guard lock(mutex_);
    status_ = status;
  }
  if (options_.onStatus) options_.onStatus(status);
}

}  // namespace store
