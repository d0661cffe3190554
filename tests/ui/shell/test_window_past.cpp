// The chart's past, read at start from the bench log the window logs to:
// each logged time shows as what it was, polls made during the read keep
// their order, a log that cannot be read is said in the chart and polling
// goes on, and the read starts with the window's first paint.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "form_fixture.h"
#include "logged_sessions.h"
#include "ui/chart/history_chart.h"
#include "ui/shell/window_past.h"

namespace {

using namespace std::chrono_literals;
using model::Hole;
using test_support::LoggedSession;

constexpr std::int64_t kMinute = 60'000;

class TempDir {
 public:
  TempDir() {
    static int count = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("uvra-past-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-" +
             std::to_string(++count));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::filesystem::path operator/(const char* name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

model::WallTime Now() { return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now()); }

// This run begins at `runStart`: 3 h before it, 30 minutes on the rig's
// adapter, then not running for 20; 2 h 10 before, 30 minutes with no reply
// in minutes 10 to 15; 1 h 30 before, 10 minutes on another adapter; 1 h
// before, 50 minutes; not running since.
std::vector<LoggedSession> Sessions(model::WallTime runStart) {
  const std::int64_t t = runStart.time_since_epoch().count();
  const std::string adapter = sim::kAdapterPath;
  return {{t - 180 * kMinute, 30min, adapter, {}, {}},
          {t - 130 * kMinute, 30min, adapter, {{10 * kMinute, 15 * kMinute}}, {}},
          {t - 90 * kMinute, 10min, "/dev/hidraw9", {}, {}},
          {t - 60 * kMinute, 50min, adapter, {}, {}}};
}

bool WaitUntilDone(const ui::WindowPast& past) {
  return QTest::qWaitFor([&] {
    const auto state = past.CurrentState();
    return state != ui::WindowPast::State::Waiting && state != ui::WindowPast::State::Reading;
  }, 20'000);
}

// One written log for the tests that read it.
class WindowPastLog : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_.emplace();
    runStart_ = Now();
    test_support::WriteLoggedSessions(*dir_ / "log.sqlite3", Sessions(runStart_));
  }
  static void TearDownTestSuite() {
    dir_.reset();
  }
  static ui::WindowPast::Options Options(uitest::FormRig& rig) {
    return {.file = *dir_ / "log.sqlite3",
            .before = runStart_,
            .adapterPath = [&rig] { return rig.usb.AdapterConnected() ? rig.usb.OpenedAdapter().path : ""; },
            .vfs = {}};
  }
  static inline std::optional<TempDir> dir_;
  static inline model::WallTime runStart_{};
};

struct MinuteCase {
  const char* name;
  std::int64_t minutesBefore;  // the minute that began this long before the run
  bool filled;
  bool gap;
  Hole absent;
};

class WindowPastColumns : public WindowPastLog, public testing::WithParamInterface<MinuteCase> {};

TEST_P(WindowPastColumns, EachLoggedMinuteShowsAsWhatItWas) {
  const MinuteCase& c = GetParam();
  uitest::FormRig rig;
  rig.AddAdapter();
  rig.Ticks(2);  // the adapter is open: its sessions are this bench's
  ui::WindowPast past(rig.form, Options(rig));
  past.Start();
  ASSERT_TRUE(WaitUntilDone(past));
  ASSERT_EQ(past.CurrentState(), ui::WindowPast::State::Filled);
  // One column per minute over the three hours before the run.
  const model::WallTime from = runStart_ - 180min;
  model::ColumnView v;
  rig.form.Chart->History().Decimate(from, from + 180min, 180, v);
  const auto column = static_cast<std::size_t>(180 - c.minutesBefore);
  EXPECT_EQ(v.filled[column] != 0, c.filled);
  EXPECT_EQ(v.gap[column] != 0, c.gap);
  EXPECT_EQ(v.absent[column], c.absent);
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowPastColumns,
                         testing::Values(MinuteCase{"firstSession", 175, true, false, Hole::None},
                                         MinuteCase{"restart", 140, false, false, Hole::NotRunning},
                                         MinuteCase{"replies", 125, true, false, Hole::None},
                                         MinuteCase{"noReplyBegins", 120, false, true, Hole::None},
                                         MinuteCase{"noReply", 117, false, true, Hole::None},
                                         MinuteCase{"repliesAgain", 110, true, false, Hole::None},
                                         MinuteCase{"anotherAdapter", 85, false, false, Hole::OtherAdapter},
                                         MinuteCase{"lastSession", 30, true, false, Hole::None},
                                         MinuteCase{"notRunningSince", 5, false, false, Hole::NotRunning}),
                         [](const auto& info) { return std::string(info.param.name); });

// Polls made while the log is read stay, after the past, in their order.
TEST_F(WindowPastLog, PollsDuringTheReadKeptInOrder) {
  uitest::FormRig rig;
  rig.AddAdapter();
  ui::WindowPast past(rig.form, Options(rig));
  past.Start();
  // Before the window's thread can take the past: it runs only when events are.
  std::vector<model::WallTime> polled;
  for (int i = 0; i < 6; ++i) {
    rig.clock.Advance(800ms);
    rig.form.USBTimerTimer();
    polled.push_back(rig.form.Chart->History().Newest());
  }
  const std::size_t before = rig.form.Chart->History().FullSamples();
  ASSERT_TRUE(WaitUntilDone(past));
  ASSERT_EQ(past.CurrentState(), ui::WindowPast::State::Filled);
  const model::History& h = rig.form.Chart->History();
  EXPECT_GT(h.FullSamples(), before + 1000);
  EXPECT_EQ(h.Newest(), polled.back());
  std::vector<model::WallTime> times;
  h.ForEachSample(h.Oldest(), h.Newest(), [&](model::WallTime t, const protocol::TStatusBlock&) { times.push_back(t); });
  ASSERT_GE(times.size(), 5U);
  EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
  // The first tick opens the adapter without a reply; the five after it brought blocks.
  const std::vector<model::WallTime> last(times.end() - 5, times.end());
  EXPECT_EQ(last, std::vector<model::WallTime>(polled.begin() + 1, polled.end()));
  EXPECT_LT(times[times.size() - 6], runStart_);
  // Polls go on after the merge.
  rig.clock.Advance(800ms);
  rig.form.USBTimerTimer();
  EXPECT_GT(h.Newest(), polled.back());
}

// A log that cannot be read: the chart says so in a plain line and goes on
// from this run's polls.
TEST(WindowPast, UnreadableLogSaidAndPollingGoesOn) {
  TempDir dir;
  const auto file = dir / "log.sqlite3";
  std::ofstream(file) << std::string(8192, 'x');
  uitest::FormRig rig;
  rig.AddAdapter();
  ui::WindowPast past(rig.form, {.file = file, .before = Now(), .adapterPath = {}, .vfs = {}});
  past.Start();
  ASSERT_TRUE(WaitUntilDone(past));
  EXPECT_EQ(past.CurrentState(), ui::WindowPast::State::Failed);
  const QString notice = rig.form.Chart->Notice();
  EXPECT_TRUE(notice.startsWith(QStringLiteral("Earlier polls not shown: the bench log "))) << notice.toStdString();
  EXPECT_TRUE(notice.contains(QString::fromStdString(file.string())));
  rig.Ticks(3);
  EXPECT_EQ(rig.form.Chart->History().FullSamples(), 3U);
  EXPECT_TRUE(rig.reportedErrors.empty());
}

// Logging off, or no log yet: nothing is read and nothing is said.
TEST(WindowPast, NoLogFillsNothing) {
  TempDir dir;
  uitest::FormRig rig;
  ui::WindowPast off(rig.form, {.file = std::nullopt, .before = Now(), .adapterPath = {}, .vfs = {}});
  EXPECT_EQ(off.CurrentState(), ui::WindowPast::State::Nothing);
  ui::WindowPast none(rig.form, {.file = dir / "log.sqlite3", .before = Now(), .adapterPath = {}, .vfs = {}});
  none.Start();
  EXPECT_EQ(none.CurrentState(), ui::WindowPast::State::Nothing);
  EXPECT_TRUE(rig.form.Chart->Notice().isEmpty());
  EXPECT_TRUE(rig.form.Chart->History().Empty());
}

// The read waits for the window's first paint and starts after it.
TEST_F(WindowPastLog, StartsAfterTheFirstPaint) {
  uitest::FormRig rig;
  ui::WindowPast past(rig.form, Options(rig));
  QCoreApplication::processEvents();
  EXPECT_EQ(past.CurrentState(), ui::WindowPast::State::Waiting);
  rig.form.show();
  ASSERT_TRUE(WaitUntilDone(past));
  EXPECT_EQ(past.CurrentState(), ui::WindowPast::State::Filled);
  EXPECT_FALSE(rig.form.Chart->History().Empty());
}

}  // namespace
