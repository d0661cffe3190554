// The history fed a wall clock that is stepped back and forward, and a host
// that sleeps: no sample stacks on another or goes out of order, nothing ages
// early, every shown time is the wall clock as it reads now, and nothing is
// joined across a suspend.

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "model/history/history.h"
#include "protocol/byte_fields.h"

namespace {

using model::ColumnView;
using model::History;
using model::PollTime;
using model::WallTime;
using protocol::TStatusBlock;
using std::chrono::milliseconds;
using namespace std::chrono_literals;

constexpr auto kPoll = 800ms;

// The three clocks of a host: time passing moves them all, a step only the
// wall clock, a suspend the wall and boot clocks (Linux: CLOCK_MONOTONIC
// stands still while CLOCK_BOOTTIME counts on).
struct Host {
  PollTime now{WallTime{std::chrono::sys_days{std::chrono::year{2026} / 12 / 1}.time_since_epoch() + 9h + 50min},
               milliseconds{5'000'000}, milliseconds{7'000'000}};
  void Pass(milliseconds by) {
    now.utc += by;
    now.steady += by;
    now.boot += by;
  }
  void Step(milliseconds by) { now.utc += by; }
  void Suspend(milliseconds by) {
    now.utc += by;
    now.boot += by;
  }
};

TStatusBlock Block(float cell) {
  TStatusBlock b;
  for (std::size_t k = 0; k < 4; ++k) protocol::WriteSingle(b.bytes, TStatusBlock::kCell1Voltage + 4 * k, cell);
  protocol::WriteSingle(b.bytes, TStatusBlock::kBatteryVoltage, 4 * cell);
  b.bytes[TStatusBlock::kTemperature] = 25;
  return b;
}

struct ClockCase {
  const char* name;
  milliseconds step;     // the wall clock stepped by this between two polls
  milliseconds suspend;  // or the host slept this long
};

class HistoryClock : public testing::TestWithParam<ClockCase> {};

// Two hours of polls, the step or the suspend, one hour more: every poll is
// held at full resolution in order, each at a time of its own; the times
// after the event are the wall clock read at their polls and those before it
// moved by the step; the line joins across a step but not across a suspend.
TEST_P(HistoryClock, PollsKeepTheirOrderTimesAndAge) {
  const ClockCase& c = GetParam();
  Host host;
  History history;
  std::vector<WallTime> read;  // the wall clock at each poll
  auto poll = [&] {
    history.Append(host.now, Block(3.6f));
    read.push_back(host.now.utc);
    host.Pass(kPoll);
  };
  constexpr std::size_t kBefore = 9000;  // two hours
  constexpr std::size_t kAfter = 4500;   // one hour
  int offsetMoves = 0;
  for (std::size_t i = 0; i < kBefore; ++i) poll();
  host.Step(c.step);
  host.Suspend(c.suspend);
  for (std::size_t i = 0; i < kAfter; ++i) {
    const milliseconds offset = history.WallOffset();
    poll();
    offsetMoves += history.WallOffset() != offset ? 1 : 0;
  }
  EXPECT_EQ(c.step != 0ms ? 1 : 0, offsetMoves) << "re-labelled once for a step, never for a suspend";

  // Nothing folded, nothing dropped.
  EXPECT_EQ(0U, history.Minutes());
  std::vector<WallTime> shown;
  history.ForEachSample(history.Oldest(), history.Newest(),
                        [&](WallTime t, const TStatusBlock&) { shown.push_back(t); });
  ASSERT_EQ(read.size(), shown.size());
  for (std::size_t i = 1; i < shown.size(); ++i) ASSERT_LT(shown[i - 1], shown[i]) << "poll " << i;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    ASSERT_EQ(i < kBefore ? read[i] + c.step : read[i], shown[i]) << "poll " << i;
  }
  EXPECT_EQ(read.back(), history.Newest());

  // The last poll before the event and the first after it, in two columns.
  ColumnView view;
  history.Decimate(shown[kBefore - 1], shown[kBefore] + 1ms, 2, view);
  ASSERT_EQ(1, view.filled[0]);
  ASSERT_EQ(1, view.filled[1]);
  EXPECT_EQ(c.suspend != 0ms ? 0 : 1, view.joined[1]);

  // 23.5 hours later on the boot clock, the polls of the first 2.5 hours
  // after the first are minutes (a suspend counts), and none after.
  for (auto elapsed = 0ms; elapsed < 23h + 30min; elapsed += 10s) {
    history.Append(host.now, Block(3.7f));
    host.Pass(10s);
  }
  EXPECT_EQ(history.FoldedTo(shown.front()), history.Oldest()) << "the first minute is still held";
  EXPECT_LE(history.Newest() - history.OldestFullResolution(), milliseconds{History::kFullResolutionSpan});
  EXPECT_GT(history.OldestFullResolution(), shown[kBefore - 1]);
  EXPECT_LE(history.OldestFullResolution(), shown[kBefore] + 1h);
  EXPECT_GE(history.Minutes(), 120U);
}

INSTANTIATE_TEST_SUITE_P(Steps, HistoryClock,
                         testing::Values(ClockCase{"BackOneHour", -1h, 0ms}, ClockCase{"ForwardOneHour", 1h, 0ms},
                                         ClockCase{"ForwardEightHours", 8h, 0ms},
                                         ClockCase{"Forward25Hours", 25h, 0ms},
                                         ClockCase{"Forward31Days", std::chrono::days{31}, 0ms},
                                         ClockCase{"Suspend10Hours", 0ms, 10h}),
                         [](const auto& info) { return info.param.name; });

// Polls a minute and more apart are not joined, however the clocks agree; a
// gap in between is not doubled; a step within the threshold of the clocks
// is drift and moves no time shown.
TEST(HistoryClock, HoleIsAGapAndDriftIsNoStep) {
  Host host;
  History history;
  history.Append(host.now, Block(3.6f));
  host.Pass(History::kHoleAfter + 1ms);
  history.Append(host.now, Block(3.6f));
  host.Pass(kPoll);
  history.AppendGap(host.now);
  host.Pass(History::kHoleAfter + 1ms);
  history.Append(host.now, Block(3.6f));
  host.Pass(kPoll);
  host.Step(1999ms);
  const milliseconds offset = history.WallOffset();
  history.Append(host.now, Block(3.6f));
  EXPECT_EQ(offset, history.WallOffset());
  EXPECT_EQ(6U, history.FullSamples()) << "three blocks, the hole's gap, the poll's gap, the last block";

  ColumnView view;
  const WallTime from = history.Oldest();
  history.Decimate(from, history.Newest() + 1ms, 1000, view);
  int joins = 0;
  int filled = 0;
  for (std::size_t c = 0; c < view.columns; ++c) {
    joins += view.joined[c];
    filled += view.filled[c];
  }
  EXPECT_EQ(4, filled);
  EXPECT_EQ(1, joins) << "only the last block follows the one before";
}

// A wall clock stepped back and forth on a clock that never steps is held at
// the newest time, as before: such a caller has no other clock to order by.
TEST(HistoryClock, OneClockStaysInOrder) {
  History history;
  const WallTime start{std::chrono::sys_days{std::chrono::year{2026} / 12 / 1}.time_since_epoch()};
  history.Append(start, Block(3.6f));
  history.Append(start - 1h, Block(3.6f));
  EXPECT_EQ(start, history.Newest());
  EXPECT_EQ(0ms, history.WallOffset());
}

}  // namespace
