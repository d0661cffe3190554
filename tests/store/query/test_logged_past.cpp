// The chart's past read back from the log: each time reads as what it was
// (polled, no reply, not running, another adapter), minutes beyond the
// full-resolution span, and nothing of this run or after it.

#include <gtest/gtest.h>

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
// 50 minutes, then not running until this run.
std::vector<LoggedSession> Sessions() {
  return {{Ago(26 * 60), 10min, "/dev/hidraw3", {}},
          {Ago(180), 30min, "/dev/hidraw3", {}},
          {Ago(130), 30min, "/dev/hidraw3", {{10 * kMinute, 15 * kMinute}}},
          {Ago(90), 10min, "/dev/hidraw7", {}},
          {Ago(60), 50min, "/dev/hidraw3", {}},
          // This run's own session, and one begun after it: left out.
          {kRunStartMs, 1min, "/dev/hidraw3", {}}};
}

class LoggedPast : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempFolder;
    test_support::WriteLoggedSessions(*folder_ / "log.sqlite3", Sessions());
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  static std::filesystem::path File() { return *folder_ / "log.sqlite3"; }
  static inline TempFolder* folder_ = nullptr;
};

struct MinuteCase {
  const char* name;
  std::int64_t minutesAgo;  // the column of the minute that began then
  bool filled;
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
  EXPECT_EQ(v.absent[column], c.absent);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoggedPastColumns,
                         testing::Values(MinuteCase{"foldedMinute", 26 * 60 - 5, true, Hole::None},
                                         MinuteCase{"beforeTheLog", 26 * 60 + 30, false, Hole::None},
                                         MinuteCase{"notRunningAfterFolded", 20 * 60, false, Hole::NotRunning},
                                         MinuteCase{"firstRecent", 175, true, Hole::None},
                                         MinuteCase{"restart", 140, false, Hole::NotRunning},
                                         MinuteCase{"beforeNoReply", 125, true, Hole::None},
                                         MinuteCase{"noReply", 117, false, Hole::None},
                                         MinuteCase{"repliesAgain", 110, true, Hole::None},
                                         MinuteCase{"anotherAdapter", 85, false, Hole::OtherAdapter},
                                         MinuteCase{"lastSession", 30, true, Hole::None},
                                         MinuteCase{"notRunningUntilNow", 5, false, Hole::NotRunning}),
                         [](const auto& info) { return std::string(info.param.name); });

// The no-reply stretch is a gap where it begins, never an absence; this
// run's session and later ones are not read; what is folded is minutes.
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
