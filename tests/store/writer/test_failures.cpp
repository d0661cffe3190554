// When the log cannot be written the caller goes on, is told once in plain
// words, nothing already logged is lost, and logging resumes by itself once
// the file takes rows again.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>

#include "store/query/log_reader.h"
#include "store/sqlite/database.h"
#include "store/writer/log_writer.h"
#include "support/fault_vfs.h"
#include "support/store_fixture.h"

namespace {

using namespace std::chrono_literals;
using store::LogStatus;
using store_test::Blocks;
using store_test::Stamps;
using store_test::StatusLog;
using store_test::TempFolder;
using store_test::TestSession;

store::WriterOptions Options(const std::filesystem::path& file, StatusLog& status) {
  store::WriterOptions options;
  options.file = file;
  options.commitEvery = 5ms;
  options.retryEvery = 5ms;
  // Short, so that a lock held by another connection turns into a reported failure quickly instead
  // of being waited out.
  options.busyTimeout = 20ms;
  options.onStatus = status.Sink();
  return options;
}

std::int64_t Samples(const std::filesystem::path& file) {
  store::sqlite::Database db(file, store::sqlite::Database::Mode::ReadOnly);
  return db.QueryInt("SELECT count(*) FROM sample");
}

bool Failing(const LogStatus& s) { return s.state == LogStatus::State::Failing; }
// The state alone would not do: the wording is what marks a return from failure.
bool Resumed(const LogStatus& s) {
  return s.state == LogStatus::State::Logging && s.message.find("written again") != std::string::npos;
}
// Goes through everything reported so far, so a repeated report shows up even if the state changed
// in between.
std::size_t FailingCount(StatusLog& status) {
  std::size_t n = 0;
  for (const auto& s : status.Seen()) n += Failing(s) ? 1 : 0;
  return n;
}

void PollMany(store::LogWriter& writer, Stamps& stamps, Blocks& blocks, int polls) {
  for (int i = 0; i < polls; ++i) {
    stamps.Advance(800ms);
    const auto block = blocks.Next();
    writer.Poll(stamps.Next(), &block);
  }
}

// A fault that the test switches on while the writer runs and off again.
struct Fault {
  const char* name;
  std::string words;  // what the message must say
  std::function<void(const std::filesystem::path& file)> on;
  // Must fully undo `on`: the test expects the writer to recover by itself after it.
  std::function<void()> off;
};


TEST(LogFailures, FaultsWhileWritingAreToldOnceAndLoseNothing) {
  // This call also registers the VFS, so it comes before any writer that names it.
  auto& knobs = store_test::FaultVfs();
  // Lives outside the lambdas because `on` opens the connection and `off` closes it; between the
  // two it holds the lock.
  std::optional<store::sqlite::Database> holder;
  const std::vector<Fault> faults = {
      {"disk full", "the disk is full", [&](const std::filesystem::path&) { knobs.full = true; },
       [&] { knobs.full = false; }},
      {"locked", "another program holds the file locked",
       [&](const std::filesystem::path& file) {
         holder.emplace(file, store::sqlite::Database::Mode::ReadWrite);
         // IMMEDIATE takes the write lock at once; a plain BEGIN would take none until the first
         // statement.
         holder->Exec("BEGIN IMMEDIATE");
       },
       [&] {
         holder->Exec("COMMIT");
         holder.reset();
       }},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.name);
    TempFolder folder;
    const auto file = folder / "log.sqlite3";
    // Fresh for each fault, so a failure or recovery seen in the previous round cannot satisfy the
    // waits below.
    StatusLog status;
    auto options = Options(file, status);
    // Used for the lock case as well, where `full` stays false and calls simply pass through.
    options.vfs = store_test::kFaultVfs;
    Stamps stamps;
    Blocks blocks;
    store::LogWriter writer(options);
    writer.BeginSession(stamps.Start(), TestSession());
    PollMany(writer, stamps, blocks, 100);
    writer.Flush();
    // Settles that 100 rows are in the file before the fault begins, which makes the later total
    // meaningful.
    ASSERT_EQ(Samples(file), 100);

    fault.on(file);
    // The caller's calls return while the writer fails behind them.
    PollMany(writer, stamps, blocks, 50);
    // Waiting here ensures that the next 50 polls arrive when the failure is already known and
    // reported.
    ASSERT_TRUE(status.WaitFor(Failing));
    PollMany(writer, stamps, blocks, 50);
    writer.Flush();
    // Flushing twice during the fault must neither hang nor bring a second report.
    writer.Flush();
    EXPECT_EQ(FailingCount(status), 1u);
    const auto told = status.Seen();
    const auto failing = std::find_if(told.begin(), told.end(), Failing);
    EXPECT_NE(failing->message.find(fault.words), std::string::npos) << failing->message;
    EXPECT_NE(failing->message.find(file.string()), std::string::npos) << failing->message;
    EXPECT_EQ(writer.Status().state, LogStatus::State::Failing);

    fault.off();
    // Nothing restarts the writer; its own retry has to find that the file takes rows again.
    ASSERT_TRUE(status.WaitFor(Resumed));
    writer.Flush();
    // 100 from before the fault, 50 before the failure was reported and 50 after it.
    EXPECT_EQ(Samples(file), 200);  // what came meanwhile waited in memory
    EXPECT_EQ(store::LogReader(file).IntegrityCheck(), std::vector<std::string>{"ok"});
  }
}

TEST(LogFailures, LongFailureKeepsTheNewestPollsAndSaysHowManyWereDropped) {
  auto& knobs = store_test::FaultVfs();
  TempFolder folder;
  const auto file = folder / "log.sqlite3";
  StatusLog status;
  auto options = Options(file, status);
  options.vfs = store_test::kFaultVfs;
  // Far below the 310 polls made during the failure, so the limit is sure to be reached.
  options.maxPendingPolls = 100;
  Stamps stamps;
  Blocks blocks;
  store::LogWriter writer(options);
  writer.BeginSession(stamps.Start(), TestSession());
  // Gets the session into the file before the disk fills, so only what follows has to wait.
  writer.Flush();
  knobs.full = true;
  PollMany(writer, stamps, blocks, 10);
  ASSERT_TRUE(status.WaitFor(Failing));
  // Placed ahead of the 300 polls, so it is older than the polls that are kept and would be lost
  // if age alone decided.
  writer.Event(stamps.Next(), model::JournalEvent::NoReplyBegan, nlohmann::json::object());
  PollMany(writer, stamps, blocks, 300);
  knobs.full = false;
  ASSERT_TRUE(status.WaitFor(Resumed));
  writer.Flush();
  const auto told = status.Seen();
  const auto resumed = std::find_if(told.begin(), told.end(), Resumed);
  EXPECT_NE(resumed->message.find("polls could not be kept meanwhile"), std::string::npos) << resumed->message;
  store::sqlite::Database db(file, store::sqlite::Database::Mode::ReadOnly);
  // An upper bound, since only the number waiting in memory is limited.
  EXPECT_LE(db.QueryInt("SELECT count(*) FROM sample"), 100);
  // Each Next() takes one number, whether for a poll or an event: the first polls take 1 to 10,
  // the event 11, and the 300 polls 12 to 311.
  EXPECT_EQ(db.QueryInt("SELECT max(seq) FROM sample"), static_cast<std::int64_t>(311));  // the newest kept
  EXPECT_EQ(db.QueryInt("SELECT count(*) FROM event"), 1);                                // events are never dropped
}

TEST(LogFailures, EndingWhileTheFileFailsSaysWhatIsLost) {
  auto& knobs = store_test::FaultVfs();
  TempFolder folder;
  StatusLog status;
  auto options = Options(folder / "log.sqlite3", status);
  options.vfs = store_test::kFaultVfs;
  Stamps stamps;
  Blocks blocks;
  {
    store::LogWriter writer(options);
    writer.BeginSession(stamps.Start(), TestSession());
    writer.Flush();
    knobs.full = true;
    PollMany(writer, stamps, blocks, 10);
    // The failure has to be reported before the block ends, so that the writer is destroyed in the
    // failing state.
    ASSERT_TRUE(status.WaitFor(Failing));
    writer.Event(stamps.Next(), model::JournalEvent::NoReplyBegan, nlohmann::json::object());
  }
  // Cleared only once the writer is gone, otherwise it could still save its rows. The knobs
  // outlive the test, so leaving this set would fail later tests that use the VFS.
  knobs.full = false;
  const auto told = status.Seen();
  ASSERT_FALSE(told.empty());
  // The loss is the last thing reported, after the failure itself.
  EXPECT_EQ(told.back().state, LogStatus::State::Lost);
  // Compared whole to pin the counts and the plural: 10 polls, but 1 \"entry\" for the single
  // event.
  EXPECT_EQ(told.back().message, "The bench log cannot be written: the disk is full (" +
                                     (folder / "log.sqlite3").string() +
                                     "). 10 polls and 1 other entry kept in memory are lost as the program ends.");
}

// A damaged file at start is moved aside with a time stamp and a fresh one
// begun; the message names both.
struct Damage {
  const char* name;
  std::function<void(const std::filesystem::path& file)> make;
};

// Has a StatusLog of its own, so its reports never mix with those of the test. The writer is gone
// on return, which leaves the file complete for the caller to cut.
void WriteGoodLog(const std::filesystem::path& file, int polls) {
  StatusLog status;
  auto options = Options(file, status);
  Stamps stamps;
  Blocks blocks;
  store::LogWriter writer(options);
  writer.BeginSession(stamps.Start(), TestSession());
  PollMany(writer, stamps, blocks, polls);
  writer.EndSession(stamps.Next(), "closed");
}

TEST(LogFailures, DamagedFileAtStartIsMovedAsideAndAFreshOneBegun) {
  const std::vector<Damage> damages = {
      {"garbage",
       [](const std::filesystem::path& file) {
         std::ofstream out(file, std::ios::binary);
         // A fixed pattern rather than random bytes: 0, 239, 222 and so on, repeating every 256.
         // It starts with 0, so it cannot pass for SQLite's header.
         for (int i = 0; i < 10'000; ++i) out.put(static_cast<char>((i * 7919) & 0xff));
       }},
      {"truncated",
       [](const std::filesystem::path& file) {
         WriteGoodLog(file, 5000);
         // The start of the file survives, so the header still looks right while the later pages
         // are missing.
         std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
       }},
      {"another program's database",
       [](const std::filesystem::path& file) {
         store::sqlite::Database db(file, store::sqlite::Database::Mode::Create);
         // Nothing is broken here: it is a sound database that lacks this program's mark and
         // tables, and it must be moved aside all the same.
         db.Exec("CREATE TABLE notes(text)");
       }},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    TempFolder folder;
    const auto file = folder / "log.sqlite3";
    damage.make(file);
    // Taken before the writer runs, as afterwards a fresh log stands under this name.
    const auto damagedBytes = std::filesystem::file_size(file);
    StatusLog status;
    Stamps stamps;
    Blocks blocks;
    {
      store::LogWriter writer(Options(file, status));
      writer.BeginSession(stamps.Start(), TestSession());
      PollMany(writer, stamps, blocks, 20);
      writer.EndSession(stamps.Next(), "closed");
    }
    std::vector<std::filesystem::path> aside;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
      // SQLite may keep -wal and -shm files beside a database. They are passed over so that one
      // damaged log counts as one.
      if (entry.path().filename().string().starts_with("log.sqlite3.damaged-") &&
          !entry.path().string().ends_with("-wal") && !entry.path().string().ends_with("-shm")) {
        aside.push_back(entry.path());
      }
    }
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(std::filesystem::file_size(aside[0]), damagedBytes);  // kept as it was
    const auto told = status.Seen();
    ASSERT_FALSE(told.empty());
    // The notice about the move must come before any other status.
    const auto& notice = told.front().message;
    EXPECT_NE(notice.find(file.string()), std::string::npos) << notice;
    EXPECT_NE(notice.find(aside[0].string()), std::string::npos) << notice;
    // Just the 20 polls of this run: the fresh log takes over nothing, not even from the truncated
    // file that held 5000.
    EXPECT_EQ(Samples(file), 20);
    EXPECT_EQ(store::LogReader(file).IntegrityCheck(), std::vector<std::string>{"ok"});
  }
}

TEST(LogFailures, EmptyFileIsTakenAsAFreshLog) {
  TempFolder folder;
  const auto file = folder / "log.sqlite3";
  std::ofstream(file).close();
  StatusLog status;
  Stamps stamps;
  {
    store::LogWriter writer(Options(file, status));
    writer.BeginSession(stamps.Start(), TestSession());
  }
  // A file of zero bytes is no damage, so nothing is reported.
  EXPECT_TRUE(status.Seen().empty());
  store::LogReader reader(file);
  // The session was begun but never ended explicitly; destroying the writer is enough to get it
  // into the file.
  EXPECT_EQ(reader.Sessions().size(), 1u);
}

}  // namespace
