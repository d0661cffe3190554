// Events read back with what the log knew at their moment: the last poll
// with a reply before each in its own session, and the last settings read.

#include <gtest/gtest.h>

#include "protocol/byte_fields.h"
#include "store/query/log_reader.h"
#include "store/writer/log_writer.h"
#include "support/store_fixture.h"

namespace {

using namespace std::chrono_literals;
using store_test::Blocks;
using store_test::Stamps;
using store_test::TempFolder;
using store_test::TestSession;

protocol::TSettingsBlock SettingsWithWarningAt(float volts) {
  protocol::TSettingsBlock block{};
  protocol::WriteSingle(block.bytes, protocol::TSettingsBlock::kWarningCellVoltage, volts);
  return block;
}

TEST(LogReaderEventContext, EachEventHasTheReplyBeforeItInItsSessionAndTheLastSettingsRead) {
  TempFolder folder;
  const auto file = folder / "log.sqlite3";
  Stamps stamps;
  Blocks blocks;
  const auto first = blocks.Next();
  const auto second = blocks.Next();
  {
    store::WriterOptions options;
    options.file = file;
    store::LogWriter writer(options);
    // Session 1: an event before anything, a settings read, a reply, a poll
    // without one, then a warning; a written block is no read.
    writer.BeginSession(stamps.Start(), TestSession());
    writer.Event(stamps.Next(), model::JournalEvent::ProgramStarted, nlohmann::json::object());
    stamps.Advance(800ms);
    writer.Settings(stamps.Next(), model::SettingsDirection::Read, SettingsWithWarningAt(3.5f), "read");
    writer.Poll(stamps.Next(), &first);
    stamps.Advance(800ms);
    writer.Poll(stamps.Next(), nullptr);
    writer.Settings(stamps.Next(), model::SettingsDirection::Written, SettingsWithWarningAt(3.9f), "verified");
    writer.Event(stamps.Next(), model::JournalEvent::WarningBegan, {{"state_flags", 2}});
    stamps.Advance(800ms);
    writer.Poll(stamps.Next(), &second);
    writer.EndSession(stamps.Next(), "closed");
    // Session 2: its first event has no reply of its own session before it.
    stamps.Advance(10s);
    writer.BeginSession(stamps.Start(), TestSession());
    writer.Event(stamps.Next(), model::JournalEvent::ProgramStarted, nlohmann::json::object());
    writer.EndSession(stamps.Next(), "closed");
  }
  store::LogReader reader(file);
  const auto events =
      reader.EventsWithContext(model::WallTime{}, model::WallTime{std::chrono::milliseconds{std::int64_t{1} << 50}});
  ASSERT_EQ(events.size(), 3u);

  EXPECT_EQ(events[0].event.kind, "program_started");
  EXPECT_FALSE(events[0].sample);
  EXPECT_FALSE(events[0].settingsRead);

  const auto& warning = events[1];
  EXPECT_EQ(warning.event.kind, "warning_began");
  EXPECT_EQ(warning.event.detail, R"({"state_flags":2})");
  ASSERT_TRUE(warning.sample);
  EXPECT_EQ(warning.sample->block->bytes, first.bytes);  // the gap between is passed over
  EXPECT_EQ(warning.sample->place.seq, 3);
  ASSERT_TRUE(warning.settingsRead);
  EXPECT_FLOAT_EQ(warning.settingsRead->block.WarningCellVoltage(), 3.5f);
  EXPECT_EQ(warning.settingsRead->direction, "read");

  const auto& later = events[2];
  EXPECT_NE(later.event.place.session, warning.event.place.session);
  EXPECT_FALSE(later.sample);
  ASSERT_TRUE(later.settingsRead);  // the controller keeps its settings across runs
  EXPECT_EQ(later.settingsRead->place.session, warning.event.place.session);
}

TEST(LogReaderEventContext, TakesOnlyTheEventsOfTheSpanAsked) {
  TempFolder folder;
  const auto file = folder / "log.sqlite3";
  Stamps stamps;
  {
    store::WriterOptions options;
    options.file = file;
    store::LogWriter writer(options);
    writer.BeginSession(stamps.Start(), TestSession());
    for (int i = 0; i < 5; ++i) {
      stamps.Advance(1s);
      writer.Event(stamps.Next(), model::JournalEvent::ClockStepped, {{"step_ms", i}});
    }
    writer.EndSession(stamps.Next(), "closed");
  }
  store::LogReader reader(file);
  const model::WallTime start{std::chrono::milliseconds{Stamps().WallMs()}};
  const auto events = reader.EventsWithContext(start + 2s, start + 4s);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].event.place.utc, start + 2s);
  EXPECT_EQ(events[1].event.place.utc, start + 3s);
}

}  // namespace
