// A logging process killed (SIGKILL) at a table of moments: in the middle of
// a batch, of a pruning step, of a schema step, and at moments of the clock.
// Each time the file passes integrity_check and loses at most the batch that
// was not yet committed.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>

#include "store/query/log_reader.h"
#include "store/schema/schema.h"
#include "store/sqlite/database.h"
#include "store/writer/log_writer.h"
#include "support/store_fixture.h"

namespace {

using namespace std::chrono_literals;
using store::WriterStage;
using store_test::Blocks;
using store_test::Stamps;
using store_test::TempFolder;
using store_test::TestSession;

constexpr int kBatch = 500;

store::WriterOptions Options(const std::filesystem::path& file) {
  store::WriterOptions options;
  options.file = file;
  options.commitEvery = 1h;  // batches end at Flush only: the test knows each one
  options.retryEvery = 5ms;
  options.retention.fullResolution = std::chrono::days{30};
  return options;
}

void Polls(store::LogWriter& writer, Stamps& stamps, Blocks& blocks, int count) {
  for (int i = 0; i < count; ++i) {
    stamps.Advance(800ms);
    const auto block = blocks.Next();
    writer.Poll(stamps.Next(), &block);
  }
}

// The child: its session, then three batches of polls, the second followed by a jump of 31 days
// that makes the first two old; it ends itself at the `occurrence`th time the
// writer reaches `stage`.
[[noreturn]] void LogUntilKilled(const std::filesystem::path& file, WriterStage stage, int occurrence) {
  auto options = Options(file);
  int reached = 0;
  options.atStage = [&](WriterStage at) {
    if (at == stage && ++reached == occurrence) ::kill(::getpid(), SIGKILL);
  };
  Stamps stamps;
  Blocks blocks;
  {
    store::LogWriter writer(options);
    writer.BeginSession(stamps.Start(), TestSession());
    writer.Flush();  // the session in a batch of its own
    Polls(writer, stamps, blocks, kBatch);
    writer.Flush();
    Polls(writer, stamps, blocks, kBatch);
    writer.Flush();
    stamps.Advance(std::chrono::days{31});
    Polls(writer, stamps, blocks, kBatch);
    writer.Flush();
  }
  ::_exit(0);
}

struct Moment {
  const char* name;
  WriterStage stage;
  int occurrence;
  std::int64_t samplesLeft;  // what the file must hold after the kill
};

TEST(LogKilled, KilledAtEveryMomentLeavesASoundFileMissingAtMostTheOpenBatch) {
  const std::array<Moment, 7> moments = {{
      {"mid-migration", WriterStage::MigrationStepApplied, 1, 0},
      {"session inserted, not committed", WriterStage::BatchInserted, 1, 0},
      {"first batch inserted, not committed", WriterStage::BatchInserted, 2, 0},
      {"second batch inserted, not committed", WriterStage::BatchInserted, 3, kBatch},
      {"third batch inserted, not committed", WriterStage::BatchInserted, 4, 2 * kBatch},
      // The third batch is in; the first pruning step deleted old rows, not committed.
      {"mid-prune", WriterStage::PruneStepDeleted, 1, 3 * kBatch},
      {"never", WriterStage::BatchInserted, 100, kBatch},  // ends cleanly: the old rows pruned
  }};
  for (const Moment& moment : moments) {
    SCOPED_TRACE(moment.name);
    TempFolder folder;
    const auto file = folder / "log.sqlite3";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) LogUntilKilled(file, moment.stage, moment.occurrence);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const bool ended = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    EXPECT_EQ(ended, moment.occurrence == 100);
    if (!ended) {
      ASSERT_TRUE(WIFSIGNALED(status));
      EXPECT_EQ(WTERMSIG(status), SIGKILL);
    }

    const auto schema = store::Probe(file);
    if (moment.stage == WriterStage::MigrationStepApplied) {
      // The step was undone whole: a file without tables, set up by the next writer.
      EXPECT_NE(schema.kind, store::FileSchema::Kind::Current);
    } else {
      ASSERT_EQ(schema.kind, store::FileSchema::Kind::Current);
      store::LogReader reader(file);
      EXPECT_EQ(reader.IntegrityCheck(), std::vector<std::string>{"ok"});
      store::sqlite::Database db(file, store::sqlite::Database::Mode::ReadOnly);
      EXPECT_EQ(db.QueryInt("SELECT count(*) FROM sample"), moment.samplesLeft);
    }
    // The next program takes the file up as it is.
    Stamps stamps;
    {
      store::LogWriter writer(Options(file));
      writer.BeginSession(stamps.Start(), TestSession("uvra-next"));
      writer.Poll(stamps.Next(), nullptr);
    }
    store::LogReader reader(file);
    EXPECT_EQ(reader.IntegrityCheck(), std::vector<std::string>{"ok"});
  }
}

// Killed at moments of the clock while it logs as fast as it can: the child
// tells the parent through a pipe how many polls each committed batch made it.
TEST(LogKilled, KilledWhileLoggingFastLosesAtMostOneBatch) {
  for (const auto after : {1ms, 3ms, 8ms, 15ms, 40ms, 90ms}) {
    SCOPED_TRACE(std::to_string(after.count()) + " ms");
    TempFolder folder;
    const auto file = folder / "log.sqlite3";
    std::array<int, 2> pipe{};
    ASSERT_EQ(::pipe(pipe.data()), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipe[0]);
      auto options = Options(file);
      Stamps stamps;
      Blocks blocks;
      store::LogWriter writer(options);
      writer.BeginSession(stamps.Start(), TestSession());
      for (std::int64_t committed = 0;; committed += 100) {
        // Each message: the polls committed before the batch now being written.
        if (::write(pipe[1], &committed, sizeof committed) != sizeof committed) ::_exit(1);
        Polls(writer, stamps, blocks, 100);
        writer.Flush();
      }
    }
    ::close(pipe[1]);
    std::this_thread::sleep_for(after);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    std::int64_t told = -1, last = -1;
    while (::read(pipe[0], &told, sizeof told) == sizeof told) last = told;
    ::close(pipe[0]);
    if (store::Probe(file).kind != store::FileSchema::Kind::Current) {
      EXPECT_LE(last, 0);  // killed before the file was set up: nothing was committed
      continue;
    }
    store::LogReader reader(file);
    EXPECT_EQ(reader.IntegrityCheck(), std::vector<std::string>{"ok"});
    store::sqlite::Database db(file, store::sqlite::Database::Mode::ReadOnly);
    const auto kept = db.QueryInt("SELECT count(*) FROM sample");
    // Everything flushed before the last message, and of the batch after it at most what was queued.
    EXPECT_GE(kept, last);
    EXPECT_LE(kept, last + 100);
  }
}

}  // namespace
