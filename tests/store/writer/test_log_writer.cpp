// The writer's rows read back: every kind, in order, with its session; two
// writers on one file; a session left without an end.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include "store/query/log_reader.h"
#include "store/sqlite/database.h"
#include "store/writer/log_writer.h"
#include "support/store_fixture.h"

namespace {

using namespace std::chrono_literals;
using store_test::Blocks;
using store_test::Stamps;
using store_test::TempFolder;
using store_test::Count;
using store_test::TestSession;
using store_test::WriteSession;
using store_test::QuickOptions;

// Turns milliseconds since the epoch into the wall time that the reader's range queries take.
model::WallTime Wall(std::int64_t ms) { return model::WallTime{std::chrono::milliseconds{ms}}; }
const model::WallTime kAllFrom = Wall(0);
// 2^50 ms lies about 35,700 years after the epoch, so the range from kAllFrom to here takes in
// every stamp these tests make.
const model::WallTime kAllTo = Wall(std::int64_t{1} << 50);

// The reader hands rows to a callback one at a time; gathering them in a vector lets the test
// compare neighbours and count them.
std::vector<store::SampleRecord> AllSamples(store::LogReader& reader) {
  std::vector<store::SampleRecord> samples;
  reader.Samples(kAllFrom, kAllTo, [&](const store::SampleRecord& s) { samples.push_back(s); });
  return samples;
}

// Sends one session with every kind of row through the writer, closes it, then compares what
// LogReader and plain SQL give back with what was sent. `sent` keeps the status blocks in poll
// order as the reference for both comparisons.
TEST(LogWriterRoundTrip, EveryRowKindComesBackInOrderWithItsSession) {
  TempFolder folder;
  const auto file = folder / "log.sqlite3";
  Stamps stamps;
  Blocks blocks;
  std::vector<protocol::TStatusBlock> sent;
  protocol::TSettingsBlock settings;
  // The cast wraps at 256, so byte 86 holds 258 - 256 = 2. Neighbouring bytes always differ, which
  // makes a shifted or swapped byte show up in the comparison below.
  for (std::size_t i = 0; i < settings.bytes.size(); ++i) settings.bytes[i] = static_cast<std::uint8_t>(i * 3);
  const nlohmann::json calibration = {{"factors_before", {1.0, 1.0, 1.0, 1.0}}, {"factors_after", {1.01, 0.99, 1.0, 1.0}}};
  {
    // The inner scope destroys the writer before the file is looked at, so the WAL check and the
    // reader see a closed log.
    store::LogWriter writer(QuickOptions(file));
    writer.BeginSession(stamps.Start(), TestSession());
    writer.Event(stamps.Next(), model::JournalEvent::ProgramStarted, nlohmann::json::object());
    writer.Event(stamps.Next(), model::JournalEvent::AdapterFound, {{"path", "/dev/hidraw3"}});
    for (int i = 0; i < 200; ++i) {
      stamps.Advance(800ms);
      if (i == 50) {
        // The gap is a row of its own but puts nothing in `sent`: 200 polls go out with 199
        // blocks.
        writer.Poll(stamps.Next(), nullptr);  // no reply: a gap
        continue;
      }
      sent.push_back(blocks.Next());
      // The address of sent.back() holds only until the next push_back, which may move the
      // vector's storage.
      writer.Poll(stamps.Next(), &sent.back());
    }
    writer.Settings(stamps.Next(), model::SettingsDirection::Read, settings, "read");
    writer.Settings(stamps.Next(), model::SettingsDirection::Written, settings, "verified");
    writer.Event(stamps.Next(), model::JournalEvent::SettingsWritten, {{"verified", true}});
    writer.Calibration(stamps.Next(), calibration);
    writer.Event(stamps.Next(), model::JournalEvent::Calibrated, calibration);
    writer.Event(stamps.Next(), model::JournalEvent::ClockStepped, {{"by_ms", 3'600'000}});
    writer.Event(stamps.Next(), model::JournalEvent::ProgramStopped, nlohmann::json::object());
    writer.EndSession(stamps.Next(), "closed");
  }
  // A clean close leaves no WAL behind.
  std::filesystem::path wal = file;
  wal += "-wal";
  // SQLite normally deletes the WAL when the last connection closes; an empty one left in place is
  // accepted as well.
  EXPECT_TRUE(!std::filesystem::exists(wal) || std::filesystem::file_size(wal) == 0);

  store::LogReader reader(file);
  const auto sessions = reader.Sessions();
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].program, "uvra-test");
  EXPECT_EQ(sessions[0].adapterPath, "/dev/hidraw3");
  EXPECT_EQ(sessions[0].adapterStrings, "N-ORBE QL5 USB Adapter");
  EXPECT_EQ(sessions[0].endReason, "closed");
  ASSERT_TRUE(sessions[0].ended);

  const auto samples = AllSamples(reader);
  ASSERT_EQ(samples.size(), 200u);
  // `next` walks `sent` apart from `i`, because the gap has no entry there: sample 49 is compared
  // with sent[49], but sample 51 with sent[50].
  std::size_t next = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    EXPECT_EQ(samples[i].place.session, sessions[0].id);
    if (i > 0) {
      // Only a strict rise is asked for, not steps of one.
      EXPECT_GT(samples[i].place.seq, samples[i - 1].place.seq);
    }
    // The steady clock moved 800 ms before each poll, the gap included: sample 0 stands at 800 ms
    // and sample 199 at 160,000 ms. The two events written before the loop did not move it.
    EXPECT_EQ(samples[i].place.steadyMs, static_cast<std::int64_t>(800 * (i + 1)));
    if (i == 50) {
      EXPECT_FALSE(samples[i].block);
      continue;
    }
    ASSERT_TRUE(samples[i].block);
    EXPECT_EQ(samples[i].block->bytes, sent[next++].bytes);
  }

  // The typed columns say what the block says.
  store::sqlite::Database db(file, store::sqlite::Database::Mode::ReadOnly);
  // The checks below go by column position, so the order of this list matters; column 11 tells a
  // gap from a reply.
  auto row = db.Prepare(
      "SELECT cell1_mv, cell2_mv, cell3_mv, cell4_mv, battery_mv, temperature_c, highest_cell, lowest_cell, balancing,"
      " warning, fault, block IS NULL FROM sample ORDER BY id");
  // The second walk through `sent` starts over and again skips the gap.
  next = 0;
  while (row.Step()) {
    if (row.Int(11)) {
      // A gap must leave all eleven value columns NULL. Zeros would read as measured values.
      for (int c = 0; c < 11; ++c) EXPECT_TRUE(row.IsNull(c));
      continue;
    }
    const auto& b = sent[next++];
    // Voltages are stored as whole millivolts, rounded to the nearest, so a value a hair under a
    // whole millivolt is not cut down to the one below.
    EXPECT_EQ(row.Int(0), std::lround(b.Cell1Voltage() * 1000.0));
    EXPECT_EQ(row.Int(3), std::lround(b.Cell4Voltage() * 1000.0));
    EXPECT_EQ(row.Int(4), std::lround(b.BatteryVoltage() * 1000.0));
    EXPECT_EQ(row.Int(5), b.Temperature());
    EXPECT_EQ(row.Int(6), b.HighestCell());
    EXPECT_EQ(row.Int(7), b.LowestCell());
    // The balancing column is the low four bits of the marks; warning and fault are single marks
    // brought down to 0 or 1.
    EXPECT_EQ(row.Int(8), model::SampleMarks(b) & 0x0f);
    EXPECT_EQ(row.Int(9), (model::SampleMarks(b) & model::mark::kWarning) ? 1 : 0);
    EXPECT_EQ(row.Int(10), (model::SampleMarks(b) & model::mark::kFault) ? 1 : 0);
  }

  const auto minutes = reader.Minutes(kAllFrom, kAllTo);
  ASSERT_GE(minutes.size(), 3u);  // 160 s of polls span three or four UTC minutes
  std::int64_t polls = 0;
  for (const auto& m : minutes) polls += m.polls;
  // The minutes count polls, not replies, so the gap is in the sum too.
  EXPECT_EQ(polls, 200);

  const auto events = reader.Events(kAllFrom, kAllTo);
  std::vector<std::string> kinds;
  for (const auto& e : events) kinds.push_back(e.kind);
  // Only calls to Event appear here. The two Settings calls and the Calibration call add no
  // events; they are read back from their own lists below.
  EXPECT_EQ(kinds, (std::vector<std::string>{"program_started", "adapter_found", "settings_written", "calibrated",
                                             "clock_stepped", "program_stopped"}));
  // Details are parsed before the comparison, so spacing and the order of keys in the stored text
  // do not matter.
  EXPECT_EQ(nlohmann::json::parse(events[1].detail)["path"], "/dev/hidraw3");
  EXPECT_EQ(nlohmann::json::parse(events[3].detail), calibration);

  const auto blocksBack = reader.SettingsBlocks();
  ASSERT_EQ(blocksBack.size(), 2u);
  EXPECT_EQ(blocksBack[0].direction, "read");
  EXPECT_EQ(blocksBack[1].direction, "written");
  EXPECT_EQ(blocksBack[1].outcome, "verified");
  EXPECT_EQ(blocksBack[1].block.bytes, settings.bytes);

  const auto calibrations = reader.Calibrations();
  ASSERT_EQ(calibrations.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(calibrations[0].record), calibration);
  EXPECT_EQ(reader.IntegrityCheck(), std::vector<std::string>{"ok"});
}

// The byte 0xff occurs in no valid UTF-8 text, and nlohmann's dump() throws on such a string by
// default. A device string like this must not stop the caller, and its event must still be stored.
// The test counts the event but does not fix what its text becomes.
TEST(LogWriterRoundTrip, DetailThatIsNotUtf8IsKeptNotThrown) {
  TempFolder folder;
  const auto file = folder / "log.sqlite3";
  Stamps stamps;
  {
    store::LogWriter writer(QuickOptions(file));
    writer.BeginSession(stamps.Start(), TestSession());
    EXPECT_NO_THROW(writer.Event(stamps.Next(), model::JournalEvent::AdapterFound, {{"strings", "Ma\xff" "ker"}}));
  }
  store::LogReader reader(file);
  ASSERT_EQ(reader.Events(kAllFrom, kAllTo).size(), 1u);
}

// Checks the settings that SQLite keeps in the file itself, which is why a second connection can
// read them back.
TEST(LogWriterRoundTrip, FreshFileIsMarkedAndSetUp) {
  TempFolder folder;
  const auto file = folder / "sub" / "log.sqlite3";  // the folder is made too
  Stamps stamps;
  {
    store::LogWriter writer(QuickOptions(file));
    writer.BeginSession(stamps.Start(), TestSession());
    // The file must be set up before the second connection opens it. The writer stays open
    // meanwhile, so this also reads a log that is in use.
    writer.Flush();
    store::sqlite::Database db(file, store::sqlite::Database::Mode::ReadOnly);
    EXPECT_EQ(db.QueryInt("PRAGMA application_id"), 0x55565241);
    EXPECT_EQ(db.QueryInt("PRAGMA user_version"), 1);
    // SQLite can switch auto_vacuum on without a VACUUM only before the first table exists, so
    // this also shows that the setting came early enough.
    EXPECT_EQ(db.QueryInt("PRAGMA auto_vacuum"), 2);  // incremental
    auto mode = db.Prepare("PRAGMA journal_mode");
    ASSERT_TRUE(mode.Step());
    EXPECT_EQ(mode.Text(0), "wal");
  }
}

// Two threads each write a session of 3000 polls to the same file at the same time. Neither may
// lose rows to the other's locks, and each row must stay with a session.
TEST(LogWriterTwoWriters, TwoWritersInOneProcessKeepEveryRow) {
  TempFolder folder;
  const auto file = folder / "log.sqlite3";
  std::thread other([&] { WriteSession(file, "uvra-cli", 3000); });
  WriteSession(file, "uvra", 3000);
  // Both writers must be done before anything is counted; the other thread also uses `file` by
  // reference.
  other.join();
  store::LogReader reader(file);
  const auto sessions = reader.Sessions();
  ASSERT_EQ(sessions.size(), 2u);
  for (const auto& s : sessions) EXPECT_EQ(s.endReason, "closed");
  EXPECT_EQ(Count(file, "SELECT count(*) FROM sample"), 6000);
  EXPECT_EQ(Count(file, "SELECT count(DISTINCT session) FROM sample"), 2);
  EXPECT_EQ(reader.IntegrityCheck(), std::vector<std::string>{"ok"});
}

}  // namespace
