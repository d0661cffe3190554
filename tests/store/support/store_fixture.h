#pragma once
// What the store's tests share: a folder of their own, stamps on a clock the
// test moves (a wall clock it can step apart from the steady one), status
// blocks from the simulated controller, and a writer whose status the test
// can wait for without sleeping.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "model/journal/journal.h"
#include "protocol/status_block.h"
#include "sim/controller_model.h"
#include "store/sqlite/database.h"
#include "store/writer/log_status.h"
#include "store/writer/log_writer.h"

namespace store_test {

class TempFolder {
 public:
  TempFolder() {
    // Unique across the test processes that ctest runs side by side.
    static int count = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("uvra-store-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-" +
             std::to_string(++count));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// A session's stamps: the steady clock moves by Advance, the wall clock with
// it plus whatever Step put between them.
class Stamps {
 public:
  explicit Stamps(std::int64_t wallStartMs = 1'798'761'600'000) : wallMs_(wallStartMs) {}
  model::JournalStamp Start() {
    seq_ = 0;
    steadyMs_ = 0;
    return Read();
  }
  model::JournalStamp Next() {
    ++seq_;
    return Read();
  }
  void Advance(std::chrono::milliseconds by) {
    steadyMs_ += by.count();
    wallMs_ += by.count();
  }
  // The wall clock alone is set forward (or back, for a negative step).
  void Step(std::chrono::milliseconds by) { wallMs_ += by.count(); }
  std::int64_t WallMs() const { return wallMs_; }

 private:
  model::JournalStamp Read() const {
    return {model::WallTime{std::chrono::milliseconds{wallMs_}}, seq_, std::chrono::milliseconds{steadyMs_}};
  }
  std::int64_t wallMs_;
  std::int64_t steadyMs_ = 0;
  std::uint64_t seq_ = 0;
};

// Blocks as the simulated controller reports them, one per poll.
class Blocks {
 public:
  protocol::TStatusBlock Next() {
    controller_.Step();
    return controller_.CurrentStatus();
  }

 private:
  sim::ControllerModel controller_{7};
};

// Collects every status a writer reports, for the test thread to wait on.
class StatusLog {
 public:
  std::function<void(const store::LogStatus&)> Sink() {
    return [this](const store::LogStatus& status) {
      std::lock_guard lock(mutex_);
      seen_.push_back(status);
      changed_.notify_all();
    };
  }
  // Waits (bounded) until a reported status satisfies `wanted`.
  bool WaitFor(const std::function<bool(const store::LogStatus&)>& wanted,
               std::chrono::milliseconds limit = std::chrono::seconds{20}) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] {
      for (const auto& status : seen_) {
        if (wanted(status)) return true;
      }
      return false;
    });
  }
  std::vector<store::LogStatus> Seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<store::LogStatus> seen_;
};

inline model::SessionInfo TestSession(std::string program = "uvra-test") {
  return {std::move(program), "1.0", "/dev/hidraw3", "N-ORBE QL5 USB Adapter"};
}

// A writer that commits at once and waits long for a lock, as tests want.
inline store::WriterOptions QuickOptions(const std::filesystem::path& file) {
  using namespace std::chrono_literals;
  store::WriterOptions options;
  options.file = file;
  options.commitEvery = 5ms;
  options.retryEvery = 5ms;
  options.busyTimeout = 2000ms;
  return options;
}

// One number the query gives, read from the file.
inline std::int64_t Count(const std::filesystem::path& file, const std::string& sql) {
  store::sqlite::Database db(file, store::sqlite::Database::Mode::ReadOnly);
  return db.QueryInt(sql);
}

// A whole session of `polls` polls 800 ms apart, a warning every 50th, ended cleanly.
inline void WriteSession(const std::filesystem::path& file, const std::string& program, int polls) {
  using namespace std::chrono_literals;
  Stamps stamps;
  Blocks blocks;
  store::LogWriter writer(QuickOptions(file));
  writer.BeginSession(stamps.Start(), TestSession(program));
  for (int i = 0; i < polls; ++i) {
    stamps.Advance(800ms);
    const auto block = blocks.Next();
    writer.Poll(stamps.Next(), &block);
    if (i % 50 == 0) writer.Event(stamps.Next(), model::JournalEvent::WarningBegan, nlohmann::json::object());
  }
  writer.EndSession(stamps.Next(), "closed");
}

}  // namespace store_test
