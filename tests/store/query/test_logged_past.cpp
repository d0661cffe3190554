// The chart's past read back from the log: each time reads as what it was
// (polled, no reply, not running, another adapter), minutes beyond the
// full-resolution span, and nothing of this run or after it.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "logged_sessions.h"
#include "store/query/logged_past.h"
#include "support/store_fixture.h"

namespace {

store::PastQuery BeforeThisRun(std::string adapterPath = {}) {
  store::PastQuery query;
  query.before = model::WallTime{std::chrono::milliseconds{1'798'761'600'000}};
  query.adapterPath = std::move(adapterPath);
  return query;
}

using namespace std::chrono_literals;
using model::Hole;
using store_test::TempFolder;
using test_support::LoggedSession;

constexpr std::int64_t kRunStartMs = 1'798'761'600'000;  // this run began
constexpr std::int64_t kMinute = 60'000;

// Minutes before this run began.
std::int64_t Ago(std::int64_t minutes) { return kRunStartMs - minutes * kMinute; }

// 26 h ago: ten minutes (folded, read back as minutes). 3 h ago: 30 minutes,
// then not running for 20; 2 h 10 ago: 30 minutes with no reply in minutes
// 10 to 15 of them; 1 h 30 ago: 10 minutes on another adapter; 1 h ago:
// 50 minutes, with a settings read of 3 s after 10 of them and a write of
// 13 s after 20, then not running until this run.
std::vector<LoggedSession> Sessions() {
  return {{Ago(26 * 60), 10min, "/dev/hidraw3", {}, {}},
          {Ago(180), 30min, "/dev/hidraw3", {}, {}},
          {Ago(130), 30min, "/dev/hidraw3", {{10 * kMinute, 15 * kMinute}}, {}},
          {Ago(90), 10min, "/dev/hidraw7", {}, {}},
          {Ago(60), 50min, "/dev/hidraw3", {}, {{10 * kMinute, 10 * kMinute + 3'000, false},
                                                {20 * kMinute, 20 * kMinute + 13'000, true}}},
          // This run's own session, and one begun after it: left out.
          {kRunStartMs, 1min, "/dev/hidraw3", {}, {}}};
}

class LoggedPast : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_.emplace();
    test_support::WriteLoggedSessions(*folder_ / "log.sqlite3", Sessions());
  }
  static void TearDownTestSuite() {
    folder_.reset();
  }
  static std::filesystem::path File() { return *folder_ / "log.sqlite3"; }
  static inline std::optional<TempFolder> folder_;
};

struct MinuteCase {
  const char* name;
  std::int64_t minutesAgo;  // the column of the minute that began then
  bool filled;
  bool gap;  // a poll without a reply fell into it
  Hole absent;
};

class LoggedPastColumns : public LoggedPast, public testing::WithParamInterface<MinuteCase> {};

// One column per minute over the last 27 hours.
TEST_P(LoggedPastColumns, EachMinuteReadsAsWhatItWas) {
  const MinuteCase& c = GetParam();
  store::LogReader reader(File());
  model::History past;
  store::ReadLoggedPast(reader, {.before = model::WallTime{std::chrono::milliseconds{kRunStartMs}},
                                 .adapterPath = "",
                                 .wallOffset = 1'234'567ms},
                        past);
  const model::WallTime from{std::chrono::milliseconds{Ago(27 * 60)}};
  model::ColumnView v;
  past.Decimate(from, from + 27h, 27 * 60, v);
  const auto column = static_cast<std::size_t>(27 * 60 - c.minutesAgo);
  EXPECT_EQ(v.filled[column] != 0, c.filled);
  EXPECT_EQ(v.gap[column] != 0, c.gap);
  EXPECT_EQ(v.absent[column], c.absent);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoggedPastColumns,
                         testing::Values(MinuteCase{"foldedMinute", 26 * 60 - 5, true, false, Hole::None},
                                         MinuteCase{"beforeTheLog", 26 * 60 + 30, false, false, Hole::None},
                                         MinuteCase{"notRunningAfterFolded", 20 * 60, false, false, Hole::NotRunning},
                                         MinuteCase{"firstRecent", 175, true, false, Hole::None},
                                         MinuteCase{"restart", 140, false, false, Hole::NotRunning},
                                         MinuteCase{"beforeNoReply", 125, true, false, Hole::None},
                                         MinuteCase{"noReplyBegins", 120, false, true, Hole::None},
                                         MinuteCase{"noReply", 117, false, true, Hole::None},
                                         MinuteCase{"noReplyEnds", 116, false, true, Hole::None},
                                         MinuteCase{"repliesAgain", 110, true, false, Hole::None},
                                         MinuteCase{"anotherAdapter", 85, false, false, Hole::OtherAdapter},
                                         MinuteCase{"lastSession", 30, true, false, Hole::None},
                                         MinuteCase{"notRunningUntilNow", 5, false, false, Hole::NotRunning}),
                         [](const auto& info) { return std::string(info.param.name); });

// The no-reply stretch is a gap, never an absence; this run's session and
// later ones are not read; what is folded is minutes.
TEST_F(LoggedPast, GapsMinutesAndThisRunApart) {
  store::LogReader reader(File());
  model::History past;
  store::ReadLoggedPast(reader, BeforeThisRun(), past);
  EXPECT_EQ(past.Minutes(), 10U);
  EXPECT_LT(past.Newest(), model::WallTime{std::chrono::milliseconds{kRunStartMs}});
  EXPECT_EQ(past.FullSamples() > 0, true);
  model::ColumnView v;
  const model::WallTime noReply{std::chrono::milliseconds{Ago(120)}};
  past.Decimate(noReply, noReply + 1min, 1, v);
  EXPECT_EQ(v.gap[0], 1);
  EXPECT_EQ(v.absent[0], Hole::None);
}

// At the width of a 24 h view (47 s a column), every column of the logged
// no-reply stretch is a gap, as the same polls made in this run give.
TEST_F(LoggedPast, NoReplyStretchIsAGapInEveryColumnLikeALiveOne) {
  store::LogReader reader(File());
  model::History past;
  store::ReadLoggedPast(reader, BeforeThisRun(), past);
  model::History live;
  const std::int64_t sessionStart = Ago(130);
  for (std::int64_t since = 0; since < 30 * kMinute; since += test_support::kLoggedPoll.count()) {
    const model::WallTime t{std::chrono::milliseconds{sessionStart + since}};
    if (since >= 10 * kMinute && since < 15 * kMinute) {
      live.AppendGap(t);
    } else {
      live.Append(t, protocol::TStatusBlock{});
    }
  }
  // The session's first 25 minutes: where it ends, a break of its own keeps
  // the time not running apart.
  const model::WallTime from{std::chrono::milliseconds{Ago(130)}};
  constexpr std::size_t kColumns = 25 * 60 / 47;
  model::ColumnView logged;
  model::ColumnView own;
  past.Decimate(from, from + 25min, kColumns, logged);
  live.Decimate(from, from + 25min, kColumns, own);
  std::size_t gaps = 0;
  for (std::size_t c = 0; c < kColumns; ++c) {
    SCOPED_TRACE(testing::Message() << "column " << c);
    EXPECT_EQ(logged.gap[c], own.gap[c]);
    EXPECT_EQ(logged.filled[c], own.filled[c]);
    gaps += logged.gap[c] != 0 && logged.filled[c] == 0 ? 1 : 0;
  }
  // Five minutes of 47 s columns, the two at its ends holding replies too.
  EXPECT_GE(gaps, 5u * 60 / 47 - 1);
}

// The polls' pauses for a settings read and a write read back as such, as
// the chart keeps them while it runs: nothing joined across, the columns
// between named by the exchange, the polls around them drawn.
TEST_F(LoggedPast, SettingsPausesReadAsTheExchangeTheyWere) {
  store::LogReader reader(File());
  model::History past;
  store::ReadLoggedPast(reader, BeforeThisRun(), past);
  struct Pause {
    std::int64_t fromMs;
    std::int64_t lengthMs;
    Hole kind;
  };
  for (const Pause& p : {Pause{Ago(60) + 10 * kMinute, 3'000, Hole::SettingsRead},
                         Pause{Ago(60) + 20 * kMinute, 13'000, Hole::SettingsWrite}}) {
    SCOPED_TRACE(testing::Message() << "pause of " << p.lengthMs << " ms");
    // Columns of 200 ms from 2 s before the pause to 2 s after it.
    const model::WallTime from{std::chrono::milliseconds{p.fromMs - 2'000}};
    const auto columns = static_cast<std::size_t>((p.lengthMs + 4'000) / 200);
    model::ColumnView v;
    past.Decimate(from, from + std::chrono::milliseconds{(p.lengthMs + 4'000)}, columns, v);
    EXPECT_EQ(v.absent[columns / 2], p.kind);
    EXPECT_EQ(v.filled[columns / 2], 0);
    EXPECT_NE(v.filled[0] + v.filled[1] + v.filled[2] + v.filled[3], 0);  // polled before
    EXPECT_NE(v.filled[columns - 1] + v.filled[columns - 2] + v.filled[columns - 3] + v.filled[columns - 4], 0);
    EXPECT_EQ(v.absent[0], Hole::None);
    EXPECT_EQ(v.absent[columns - 1], Hole::None);
  }
  // A stretch of polls without an exchange is not a pause.
  model::ColumnView v;
  const model::WallTime quiet{std::chrono::milliseconds{Ago(60) + 30 * kMinute}};
  past.Decimate(quiet, quiet + 20s, 100, v);
  for (std::size_t c = 0; c < 100; ++c) EXPECT_EQ(v.absent[c], Hole::None) << c;
}

// The adapter asked for decides which sessions are drawn.
TEST_F(LoggedPast, AnotherAdapterAskedForMarksTheOthers) {
  store::LogReader reader(File());
  model::History past;
  store::ReadLoggedPast(reader,
                        BeforeThisRun("/dev/hidraw7"),
                        past);
  model::ColumnView v;
  const model::WallTime from{std::chrono::milliseconds{Ago(180)}};
  past.Decimate(from, from + 180min, 180, v);
  EXPECT_EQ(v.absent[5], Hole::OtherAdapter);    // 175 minutes ago
  EXPECT_EQ(v.filled[95], 1);                    // 85 minutes ago
  EXPECT_EQ(v.absent[150], Hole::OtherAdapter);  // 30 minutes ago
}

// Polls read from a session on leave the earlier sessions' rows out, and
// keep every row of the later ones.
TEST_F(LoggedPast, SamplesFromASessionOn) {
  store::LogReader reader(File());
  const model::WallTime all{};
  const model::WallTime end{std::chrono::milliseconds{kRunStartMs + 24 * 60 * kMinute}};
  std::int64_t everyRow = 0;
  std::int64_t fromThird = 0;
  std::int64_t earliest = 0;
  reader.Samples(all, end, [&](const store::SampleRecord& s) { everyRow += s.place.session >= 3 ? 1 : 0; });
  reader.Samples(all, end, 3, [&](const store::SampleRecord& s) {
    ++fromThird;
    earliest = earliest == 0 ? s.place.session : std::min(earliest, s.place.session);
  });
  EXPECT_EQ(earliest, 3);
  EXPECT_EQ(fromThird, everyRow);
  EXPECT_GT(fromThird, 0);
}

// A stop asked for before the read leaves the history as it was.
TEST_F(LoggedPast, StopLeavesItEarly) {
  store::LogReader reader(File());
  model::History past;
  std::stop_source stop;
  stop.request_stop();
  store::ReadLoggedPast(reader, BeforeThisRun(), past,
                        stop.get_token());
  EXPECT_EQ(past.FullSamples(), 0U);
}

}  // namespace
