#pragma once
// The journal on SQLite. Every call only queues its row under a short lock
// and returns; a writer thread opens the file, commits the queued polls at
// most every commitEvery and anything else at once, folds minutes, prunes by
// the retention policy in small steps and lets SQLite checkpoint its WAL
// there, off the poll path, and truncates the WAL on a clean close.
//
// When the file cannot be written (disk full, read-only, locked too long, an
// I/O error) the rows wait in memory (the oldest polls go beyond
// maxPendingPolls), onStatus is told once in plain words, the writer tries
// again every retryEvery, and onStatus is told once more when rows reach the
// file again. Nothing already committed is lost. A file found damaged is
// moved aside and a fresh one begun.
//
// Each commit marks the writer's sessions alive; a session without an end
// whose writer has been silent for three aliveEvery is marked crashed by
// whichever writer of the file notices (at its open and once a minute).

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "model/journal/journal.h"
#include "store/retention/retention.h"
#include "store/sqlite/database.h"
#include "store/writer/batch_insert.h"
#include "store/writer/log_status.h"
#include "store/writer/minute_fold.h"
#include "store/writer/pending_rows.h"

namespace store {

// Moments inside the writer thread, for tests that end the process there.
enum class WriterStage { BatchInserted, PruneStepDeleted, MigrationStepApplied };

struct WriterOptions {
  std::filesystem::path file;
  RetentionPolicy retention{};
  std::chrono::milliseconds commitEvery{2000};
  std::chrono::milliseconds busyTimeout{1000};
  std::chrono::milliseconds retryEvery{5000};
  // How often a writer with nothing to write still marks its session alive;
  // a session without end and without a sign of life for three times this
  // is taken as crashed by any writer of the file.
  std::chrono::milliseconds aliveEvery{30'000};
  // About a day of polls every 800 ms.
  std::size_t maxPendingPolls = 112'000;
  // Called from the writer thread whenever the status changes or there is
  // something to tell (a damaged file moved aside).
  std::function<void(const LogStatus&)> onStatus;
  // A registered SQLite VFS, empty for the default (tests inject faults).
  std::string vfs;
  std::function<void(WriterStage)> atStage;
};

class LogWriter final : public model::Journal {
 public:
  explicit LogWriter(WriterOptions options);
  // Commits what is queued, closes the minutes, truncates the WAL.
  ~LogWriter() override;
  LogWriter(const LogWriter&) = delete;
  LogWriter& operator=(const LogWriter&) = delete;

  void BeginSession(const model::JournalStamp& stamp, const model::SessionInfo& info) override;
  void Poll(const model::JournalStamp& stamp, const protocol::TStatusBlock* block) override;
  void Event(const model::JournalStamp& stamp, model::JournalEvent event, const nlohmann::json& detail) override;
  void Settings(const model::JournalStamp& stamp, model::SettingsDirection direction,
                const protocol::TSettingsBlock& block, std::string_view outcome) override;
  void Calibration(const model::JournalStamp& stamp, const nlohmann::json& record) override;
  void EndSession(const model::JournalStamp& stamp, std::string_view reason) override;

  // Returns once everything queued before the call has been tried (committed
  // unless the file is failing) and retention has run to its end.
  void Flush();
  LogStatus Status() const;

 private:
  struct Session {
    SessionBeginRow begin;
    std::optional<std::int64_t> id;  // in the file, once written
    MinuteFold minutes;
    bool ended = false;
  };

  void Queue(PendingRow::Row row, bool urgent, bool newSession = false);
  void DropOldestPolls();
  void Run();
  // Writes one batch; false (rows not written) when the file failed.
  bool Write(const std::vector<PendingRow>& batch, bool closing);
  void WriteRow(class BatchInsert& insert, const PendingRow& row);
  void WriteRowOf(class BatchInsert& insert, std::int64_t id, Session& session, const PendingRow& row);
  std::int64_t SessionId(class BatchInsert& insert, std::uint32_t session);
  bool Open();
  void Prune(bool toTheEnd);
  void Failed(int code, const std::string& what);
  // A file found damaged while writing: moved aside, a fresh one next time.
  void Damaged(const std::string& what);
  void MarkCrashed();
  void Report(LogStatus status);

  const WriterOptions options_;

  // Shared with the front end's threads.
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable flushed_;
  std::vector<PendingRow> pending_;
  std::size_t pendingPolls_ = 0;
  std::uint32_t currentSession_ = 0;
  bool urgent_ = false;
  bool stop_ = false;
  bool readOnly_ = false;
  std::uint64_t flushWanted_ = 0;
  std::uint64_t flushDone_ = 0;
  std::size_t droppedPolls_ = 0;
  LogStatus status_;

  // The writer thread's own.
  int failureCode_ = 0;  // the last failure's, for the message at the end
  std::optional<sqlite::Database> db_;
  // Its statements, prepared once while the file is open: preparing them
  // for every batch cost most of a commit (see docs/performance.md).
  std::optional<BatchInsert> insert_;
  std::map<std::uint32_t, Session> sessions_;
  std::int64_t nowMs_ = 0;  // the newest row's session time: started + steady
  std::int64_t prunedAtMs_ = 0;
  PruneProgress pruned_;
  std::chrono::steady_clock::time_point aliveAt_{};
  std::size_t refusedRows_ = 0;
  std::chrono::steady_clock::time_point nextOpen_{};

  std::thread thread_;
};

}  // namespace store
