// Retention ages rows on the session's own clock: a wall clock stepped back
// or forward (an hour, a month) ages nothing early and keeps nothing forever.

#include <gtest/gtest.h>

#include "store/retention/retention.h"
#include "store/sqlite/database.h"
#include "store/writer/log_writer.h"
#include "support/store_fixture.h"

namespace {

using namespace std::chrono_literals;
using store_test::Blocks;
using store_test::Stamps;
using store_test::TempFolder;
using store_test::TestSession;

struct Counts {
  std::int64_t samples, minutes, events, oldestSteadyMs;
};

Counts Read(const std::filesystem::path& file) {
  store::sqlite::Database db(file, store::sqlite::Database::Mode::ReadOnly);
  return {db.QueryInt("SELECT count(*) FROM sample"), db.QueryInt("SELECT count(*) FROM minute"),
          db.QueryInt("SELECT count(*) FROM event"), db.QueryInt("SELECT min(steady_ms) FROM sample")};
}

// One poll a minute (the rows age the same whatever their spacing).
void PollFor(store::LogWriter& writer, Stamps& stamps, Blocks& blocks, std::chrono::minutes span) {
  for (auto t = 0min; t < span; t += 1min) {
    stamps.Advance(1min);
    const auto block = blocks.Next();
    writer.Poll(stamps.Next(), &block);
  }
}

TEST(LogRetention, SteppedWallClockAgesNothingEarly) {
  const std::array<std::chrono::milliseconds, 4> steps = {1h, -1h, std::chrono::days{31}, -std::chrono::days{31}};
  for (const auto step : steps) {
    SCOPED_TRACE("wall clock stepped by " + std::to_string(step.count()) + " ms");
    TempFolder folder;
    const auto file = folder / "log.sqlite3";
    store::WriterOptions options;
    options.file = file;
    options.commitEvery = 5ms;
    options.retention.fullResolution = std::chrono::days{1};
    options.retention.minutes = std::chrono::days{3};
    Stamps stamps;
    Blocks blocks;
    store::LogWriter writer(options);
    writer.BeginSession(stamps.Start(), TestSession());
    writer.Event(stamps.Next(), model::JournalEvent::ProgramStarted, nlohmann::json::object());
    PollFor(writer, stamps, blocks, 120min);
    stamps.Step(step);
    writer.Event(stamps.Next(), model::JournalEvent::ClockStepped, {{"by_ms", step.count()}});
    PollFor(writer, stamps, blocks, 120min);
    writer.Flush();
    // Four hours of session time: nothing is a day old, however the wall clock jumped.
    Counts counts = Read(file);
    EXPECT_EQ(counts.samples, 240);
    EXPECT_EQ(counts.events, 2);
    EXPECT_GE(counts.minutes, 239);

    // A day later on the session's clock the first 4 hours' polls are past the
    // full-resolution span (one exactly a day old stays); their minutes and
    // events are not past theirs.
    PollFor(writer, stamps, blocks, 24h);
    writer.Flush();
    counts = Read(file);
    EXPECT_EQ(counts.samples, 24 * 60 + 1);
    EXPECT_EQ(counts.oldestSteadyMs, std::chrono::milliseconds{4h}.count());
    EXPECT_EQ(counts.events, 2);
    EXPECT_GE(counts.minutes, 24 * 60 + 239);

    // Three days on, the events and the old minutes go too.
    PollFor(writer, stamps, blocks, std::chrono::days{3});
    writer.Flush();
    counts = Read(file);
    EXPECT_EQ(counts.events, 0);
    EXPECT_LE(counts.minutes, 3 * 24 * 60 + 1);
    EXPECT_EQ(counts.samples, 24 * 60 + 1);
  }
}

TEST(LogRetention, EverySessionIsPrunedNotOnlyTheOldest) {
  TempFolder folder;
  const auto file = folder / "log.sqlite3";
  store::WriterOptions options;
  options.file = file;
  options.commitEvery = 5ms;
  options.retention.fullResolution = std::chrono::days{1};
  Blocks blocks;
  // A long session that goes on, and a short one that ended two days ago:
  // the long one's young rows must not hold back the short one's old ones.
  Stamps longRun, shortRun(1'798'761'600'000 + 60'000);
  store::LogWriter running(options);
  running.BeginSession(longRun.Start(), TestSession("uvra"));
  PollFor(running, longRun, blocks, 10min);
  running.Flush();
  {
    store::LogWriter writer(options);
    writer.BeginSession(shortRun.Start(), TestSession("uvra-cli"));
    PollFor(writer, shortRun, blocks, 10min);
    writer.EndSession(shortRun.Next(), "closed");
  }
  longRun.Advance(std::chrono::days{2});
  PollFor(running, longRun, blocks, 10min);
  running.Flush();
  store::sqlite::Database db(file, store::sqlite::Database::Mode::ReadOnly);
  EXPECT_EQ(db.QueryInt("SELECT count(*) FROM sample"), 10);
  EXPECT_EQ(db.QueryInt("SELECT count(DISTINCT session) FROM sample"), 1);
  EXPECT_EQ(db.QueryInt("SELECT min(steady_ms) FROM sample"), std::chrono::milliseconds{std::chrono::days{2} + 11min}.count());
}

}  // namespace
