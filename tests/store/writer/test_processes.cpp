// What needs a second process or the file system's own refusals (POSIX):
// two processes writing one file, a session whose process was killed, a
// folder that takes no new file.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "store/query/log_reader.h"
#include "store/sqlite/database.h"
#include "store/writer/log_writer.h"
#include "support/read_only_folder.h"
#include "support/store_fixture.h"

namespace {

using namespace std::chrono_literals;
using store::LogStatus;
using store_test::Blocks;
using store_test::Stamps;
using store_test::StatusLog;
using store_test::TempFolder;
using store_test::Count;
using store_test::TestSession;
using store_test::WriteSession;
using store_test::QuickOptions;

bool Failing(const LogStatus& s) { return s.state == LogStatus::State::Failing; }
// The state alone is not enough: the message must also say that rows are written again, so a plain
// Logging status does not pass for a recovery.
bool Resumed(const LogStatus& s) {
  return s.state == LogStatus::State::Logging && s.message.find("written again") != std::string::npos;
}

TEST(LogProcesses, TwoProcessesOnOneFileKeepEveryRow) {
  TempFolder folder;
  const auto file = folder / "log.sqlite3";
  // The fork comes before either side opens the log, because an SQLite connection must not be
  // carried across a fork.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    WriteSession(file, "uvra-cli", 3000);
    // _exit ends the child here, without running the exit handlers and the remaining tests it
    // inherited from the parent.
    _exit(0);
  }
  WriteSession(file, "uvra", 3000);
  int status = 0;
  // The child's rows are complete only once it has ended, so the counts wait for it.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Count(file, "SELECT count(*) FROM sample"), 6000);
  EXPECT_EQ(Count(file, "SELECT count(*) FROM session WHERE end_reason = 'closed'"), 2);
  store::LogReader reader(file);
  EXPECT_EQ(reader.IntegrityCheck(), std::vector<std::string>{"ok"});
}

// A killed child leaves a session without an end. A second writer must come to mark it as crashed,
// while its own open session, just as endless, stays unmarked.
TEST(LogProcesses, SessionLeftWithoutEndIsCrashedOnceItsWriterIsSilentAndRunningOtherwise) {
  TempFolder folder;
  const auto file = folder / "log.sqlite3";
  auto options = QuickOptions(file);
  // Set before the fork so that both processes use the same short period, which keeps the wait for
  // silence short.
  options.aliveEvery = 20ms;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Stamps stamps;
    store::LogWriter writer(options);
    writer.BeginSession(stamps.Start(), TestSession("uvra-crashing"));
    stamps.Advance(800ms);
    writer.Poll(stamps.Next(), nullptr);
    // Without this flush the session might still be in memory only when the kill comes, and there
    // would be nothing to find.
    writer.Flush();
    // SIGKILL cannot be caught, so neither the writer's destructor nor an end of session runs.
    kill(getpid(), SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));

  Stamps stamps;
  store::LogWriter writer(options);
  writer.BeginSession(stamps.Start(), TestSession("uvra"));
  writer.Flush();
  // Running: this writer's own session, however long it is quiet.
  auto reasons = [&] {
    std::map<std::string, std::string> byProgram;
    // Each call opens a new reader and so sees the file as it is now. The map is keyed by program,
    // which is why the two sessions have different names.
    for (const auto& s : store::LogReader(file).Sessions()) byProgram[s.program] = s.endReason;
    return byProgram;
  };
  // Polls instead of sleeping a fixed time: it stops as soon as the mark appears, and gives up
  // after 400 turns, at least 2 s of waiting.
  for (int tries = 0; tries < 400 && reasons()["uvra-crashing"] != "crashed"; ++tries) {
    writer.Flush();
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(reasons()["uvra-crashing"], "crashed");
  std::this_thread::sleep_for(100ms);  // five sign-of-life periods
  writer.Flush();
  // An empty end reason means the session is still open.
  EXPECT_EQ(reasons()["uvra"], "");
}

// Polls made while the file cannot be created must wait in the writer and all reach the file once
// the folder takes it.
TEST(LogProcesses, ReadOnlyFolderIsToldAndLoggingStartsOnceItIsWritable) {
  TempFolder folder;
  const auto file = folder / "log.sqlite3";
  if (!store_test::SetFolderReadOnly(folder.path(), true)) GTEST_SKIP() << "cannot make a folder read-only here";
  StatusLog status;
  Stamps stamps;
  Blocks blocks;
  auto options = QuickOptions(file);
  options.onStatus = status.Sink();
  store::LogWriter writer(options);
  writer.BeginSession(stamps.Start(), TestSession());
  for (int i = 0; i < 30; ++i) {
    stamps.Advance(800ms);
    const auto block = blocks.Next();
    writer.Poll(stamps.Next(), &block);
  }
  ASSERT_TRUE(status.WaitFor(Failing));
  // One copy of the statuses, so that begin, end and the iterator found belong to the same vector.
  const auto told = status.Seen();
  const auto failing = std::find_if(told.begin(), told.end(), Failing);
  EXPECT_NE(failing->message.find("cannot be opened or created"), std::string::npos) << failing->message;
  EXPECT_NE(failing->message.find(file.string()), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(file));

  ASSERT_TRUE(store_test::SetFolderReadOnly(folder.path(), false));
  // Nothing prompts the writer here: it has to notice by its own retries that the folder is
  // writable.
  ASSERT_TRUE(status.WaitFor(Resumed));
  writer.Flush();
  // All 30 polls were made before the file existed, so this count shows that none was dropped.
  EXPECT_EQ(Count(file, "SELECT count(*) FROM sample"), 30);
  const auto all = status.Seen();
  // The failure is reported once, not again at each failed retry.
  EXPECT_EQ(std::count_if(all.begin(), all.end(), Failing), 1);
}

}  // namespace
