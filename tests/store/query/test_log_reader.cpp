// What the reader tells about a file beyond its rows: counts, days and their
// share of the file, and a consistent copy taken while a writer writes.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "store/query/log_reader.h"
#include "store/writer/log_writer.h"
#include "support/store_fixture.h"

namespace {

using namespace std::chrono_literals;
using store_test::Blocks;
using store_test::Stamps;
using store_test::TempFolder;
using store_test::TestSession;

// Fills a log with two hours of polls across midnight, closes it, then checks the reader's totals
// against what was written.
TEST(LogReader, StatsCountEveryTableAndShareTheSamplesOutByDay) {
  TempFolder folder;
  const auto file = folder / "log.sqlite3";
  Stamps stamps(1'798'761'600'000 + 23 * 3'600'000);  // an hour before midnight
  Blocks blocks;
  {
    store::WriterOptions options;
    options.file = file;
    options.commitEvery = 5ms;
    // Lives only in this inner block, so the writer is destroyed before the reader opens the file.
    store::LogWriter writer(options);
    writer.BeginSession(stamps.Start(), TestSession());
    writer.Event(stamps.Next(), model::JournalEvent::ProgramStarted, nlohmann::json::object());
    // 4500 polls of 800 ms make 3600 s. The first comes 800 ms after the start, so poll 4500 falls
    // exactly on midnight and the two days are not equal halves; the check below takes their sum.
    for (int i = 0; i < 2 * 4500; ++i) {  // two hours, one on each day
      stamps.Advance(800ms);
      const auto block = blocks.Next();
      writer.Poll(stamps.Next(), &block);
    }
    writer.Calibration(stamps.Next(), {{"factors_after", {1, 1, 1, 1}}});
    writer.EndSession(stamps.Next(), "closed");
  }
  store::LogReader reader(file);
  const auto stats = reader.Stats();
  EXPECT_EQ(stats.sessions, 1);
  EXPECT_EQ(stats.samples, 9000);
  EXPECT_EQ(stats.events, 1);
  EXPECT_EQ(stats.calibrations, 1);
  // The last poll falls exactly on the hour and so touches one more minute than the 120 before it.
  EXPECT_GE(stats.minutes, 120);
  ASSERT_EQ(stats.days.size(), 2u);
  EXPECT_EQ(stats.days[0].samples + stats.days[1].samples, 9000);
  EXPECT_GT(stats.days[0].bytes, 0);
  EXPECT_LE(stats.days[0].bytes + stats.days[1].bytes, static_cast<std::int64_t>(stats.fileBytes));
  // Both must hold a value before they are dereferenced below.
  ASSERT_TRUE(stats.oldest && stats.newest);
  EXPECT_LT(*stats.oldest, *stats.newest);
}

TEST(LogReader, BackupWhileAWriterWritesIsWholeAndSound) {
  TempFolder folder;
  const auto file = folder / "log.sqlite3";
  const auto copy = folder / "copy.sqlite3";
  Stamps stamps;
  Blocks blocks;
  store::WriterOptions options;
  options.file = file;
  options.commitEvery = 1ms;
  store::LogWriter writer(options);
  writer.BeginSession(stamps.Start(), TestSession());
  // Flushed before the polls start, so the single session expected in the copy does not depend on
  // how far the thread has got.
  writer.Flush();
  std::atomic<bool> stop{false};
  // Until the join, only this thread uses stamps and blocks, which therefore need no lock; stop is
  // atomic because both threads touch it.
  std::thread polls([&] {
    while (!stop) {
      stamps.Advance(800ms);
      const auto block = blocks.Next();
      writer.Poll(stamps.Next(), &block);
    }
  });
  std::this_thread::sleep_for(20ms);
  std::string failed;
  // An exception leaving the test here would destroy a thread not yet joined, which ends the whole
  // process. Its text is kept and checked after the join instead.
  try {
    store::LogReader(file).Backup(copy);
  } catch (const std::exception& e) {
    failed = e.what();
  }
  stop = true;
  polls.join();
  ASSERT_EQ(failed, "");
  store::LogReader backup(copy);
  EXPECT_EQ(backup.IntegrityCheck(), std::vector<std::string>{"ok"});
  std::int64_t seqs = 0, last = -1;
  bool inOrder = true;
  // The upper bound, 2^50 ms, lies far beyond the stamps written, so the whole copy is read.
  backup.Samples(model::WallTime{}, model::WallTime{std::chrono::milliseconds{std::int64_t{1} << 50}},
                 [&](const store::SampleRecord& s) {
                   // The first row must have seq 1 (-1 + 1 + 1), and each later one the previous
                   // plus one: 1, 2, 3 passes, 1, 3 fails. Once false, the flag stays false.
                   inOrder = inOrder && s.place.seq == last + 1 + (last < 0 ? 1 : 0);
                   last = s.place.seq;
                   ++seqs;
                 });
  EXPECT_TRUE(inOrder);  // a copy of one moment: no poll missing in between
  EXPECT_EQ(backup.Sessions().size(), 1u);
}

}  // namespace
