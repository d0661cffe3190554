// Absences and the logged past: a time when nothing polled (the program not
// running, another adapter) reads as what it is, apart from a gap without
// replies; minutes read back come before the polls; an older history put
// before a running one keeps every poll of both, in order.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "model/history/history.h"
#include "protocol/byte_fields.h"

namespace {

using model::ColumnView;
using model::FoldedMinute;
using model::History;
using model::Hole;
using model::PollTime;
using model::WallTime;
using protocol::TStatusBlock;
using namespace std::chrono_literals;

const WallTime kStart{std::chrono::sys_days{std::chrono::year{2026} / 12 / 1}.time_since_epoch()};

TStatusBlock Block(float cell) {
  TStatusBlock b;
  for (std::size_t k = 0; k < 4; ++k) protocol::WriteSingle(b.bytes, TStatusBlock::kCell1Voltage + 4 * k, cell);
  protocol::WriteSingle(b.bytes, TStatusBlock::kBatteryVoltage, 4 * cell);
  protocol::WriteSingle(b.bytes, TStatusBlock::kHighestCellVoltage, cell);
  protocol::WriteSingle(b.bytes, TStatusBlock::kLowestCellVoltage, cell);
  b.bytes[TStatusBlock::kTemperature] = 25;
  return b;
}

PollTime At(std::chrono::milliseconds since) { return PollTime::OnOneClock(kStart + since); }

// Polls every second over [from, to).
void Polls(History& h, std::chrono::seconds from, std::chrono::seconds to) {
  for (auto t = from; t < to; t += 1s) h.Append(At(t), Block(3.6f));
}

// One column per minute over the first hour.
ColumnView Minutes(const History& h) {
  ColumnView v;
  h.Decimate(kStart, kStart + 60min, 60, v);
  return v;
}

struct ColumnCase {
  const char* name;
  std::size_t column;
  bool filled;
  bool gap;
  Hole absent;
};

// Session one polls minutes 0 to 9, then nothing for minutes 10 to 19 (not
// running); session two polls from 20, without replies in minutes 25 to
// 29; a session on another adapter runs in minutes 35 to 39; session three
// polls from 40 to 45.
class HistoryAbsences : public testing::TestWithParam<ColumnCase> {
 protected:
  static History& Built() {
    static History h;
    if (h.Empty()) {
      Polls(h, 0s, 600s);
      h.AppendAbsence(At(599s), At(1200s), Hole::NotRunning);
      Polls(h, 1200s, 1500s);
      for (auto t = 1500s; t < 1800s; t += 1s) h.AppendGap(At(t));
      Polls(h, 1800s, 2100s);
      h.AppendAbsence(At(2099s), At(2100s), Hole::NotRunning);
      h.AppendAbsence(At(2100s), At(2400s), Hole::OtherAdapter);
      h.AppendAbsence(At(2400s), At(2400s), Hole::NotRunning);
      Polls(h, 2400s, 2700s);
    }
    return h;
  }
};

TEST_P(HistoryAbsences, EachColumnReadsAsWhatItIs) {
  const ColumnCase& c = GetParam();
  const ColumnView v = Minutes(Built());
  EXPECT_EQ(v.filled[c.column] != 0, c.filled);
  EXPECT_EQ(v.gap[c.column] != 0, c.gap);
  EXPECT_EQ(v.absent[c.column], c.absent);
}

INSTANTIATE_TEST_SUITE_P(Cases, HistoryAbsences,
                         testing::Values(ColumnCase{"polled", 5, true, false, Hole::None},
                                         ColumnCase{"notRunning", 15, false, false, Hole::NotRunning},
                                         ColumnCase{"noReply", 25, false, true, Hole::None},
                                         ColumnCase{"noReplyGoesOn", 27, false, true, Hole::None},
                                         ColumnCase{"repliesAgain", 32, true, false, Hole::None},
                                         ColumnCase{"anotherAdapter", 37, false, false, Hole::OtherAdapter},
                                         ColumnCase{"thirdSession", 42, true, false, Hole::None},
                                         ColumnCase{"nothingYet", 50, false, false, Hole::None}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first sample after an absence is never joined to the one before it.
TEST(HistoryAbsence, NothingJoinsAcrossIt) {
  History h;
  Polls(h, 0s, 30s);
  h.AppendAbsence(At(29s), At(40s), Hole::NotRunning);
  Polls(h, 40s, 60s);
  ColumnView v;
  h.Decimate(kStart, kStart + 60s, 60, v);
  EXPECT_EQ(v.joined[40], 0);
  EXPECT_EQ(v.joined[41], 1);
  EXPECT_EQ(v.absent[35], Hole::NotRunning);
  EXPECT_EQ(v.absent[41], Hole::None);
}

FoldedMinute MinuteOf(std::int16_t mv, std::int64_t polls, std::int64_t replies) {
  FoldedMinute m;
  m.polls = polls;
  m.replies = replies;
  m.lowMv.fill(mv);
  m.highMv.fill(static_cast<std::int16_t>(mv + 10));
  m.temperatureLow = 20;
  m.temperatureHigh = 22;
  return m;
}

// Minutes read back lie before the polls; a minute after a poll is refused.
TEST(HistoryAbsence, MinutesComeBeforeThePolls) {
  History h;
  ASSERT_TRUE(h.AppendMinute(At(0min), MinuteOf(3500, 75, 75)));
  ASSERT_TRUE(h.AppendMinute(At(1min), MinuteOf(3600, 75, 0)));
  // A restart among the minutes: the next session's minutes are taken too.
  h.AppendAbsence(At(1min), At(2min), Hole::NotRunning);
  FoldedMinute joined = MinuteOf(3600, 75, 75);
  joined.joined = true;
  ASSERT_TRUE(h.AppendMinute(At(2min), joined));
  Polls(h, 180s, 240s);
  EXPECT_FALSE(h.AppendMinute(At(4min), MinuteOf(3700, 75, 75)));
  EXPECT_EQ(h.Minutes(), 3U);
  ColumnView v;
  h.Decimate(kStart, kStart + 4min, 4, v);
  EXPECT_FLOAT_EQ(v.low[0][0], 3.5f);
  EXPECT_FLOAT_EQ(v.high[0][0], 3.51f);
  EXPECT_EQ(v.filled[1], 0);
  EXPECT_EQ(v.gap[1], 1);
  EXPECT_EQ(v.absent[1], Hole::NotRunning);
  EXPECT_EQ(v.joined[2], 0);  // across the restart, whatever the log says
  EXPECT_EQ(v.joined[3], 1);  // a minute of replies only joins on
  EXPECT_EQ(h.Oldest(), kStart);
}

// The live history polls on the boot clock; the past, built apart on the
// wall clock, goes before it with every poll of both kept in order.
TEST(HistoryAbsence, OlderGoesBeforeWithEveryPollKept) {
  constexpr std::chrono::milliseconds kBootAtStart{5'000'000};
  History live;
  for (int i = 0; i < 5; ++i) {
    const auto since = std::chrono::seconds{3600 + i};
    live.Append(PollTime{kStart + since, kBootAtStart + since, kBootAtStart + since}, Block(3.7f + 0.01f * i));
  }
  History older;
  Polls(older, 0s, 600s);
  older.AppendAbsence(At(599s), At(3600s), Hole::NotRunning);
  ASSERT_TRUE(live.TakeOlder(older));
  EXPECT_TRUE(older.Empty());
  EXPECT_EQ(live.Oldest(), kStart);
  EXPECT_EQ(live.Newest(), kStart + 3604s);
  std::vector<WallTime> times;
  live.ForEachSample(live.Oldest(), live.Newest(), [&](WallTime t, const TStatusBlock&) { times.push_back(t); });
  ASSERT_EQ(times.size(), 605U);
  EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
  EXPECT_EQ(times[599], kStart + 599s);
  EXPECT_EQ(times[600], kStart + 3600s);
  ColumnView v;
  live.Decimate(kStart, kStart + 3610s, 361, v);
  EXPECT_EQ(v.absent[200], Hole::NotRunning);
  EXPECT_EQ(v.joined[360], 0);
  EXPECT_EQ(v.filled[360], 1);
  // New polls go on after the merge.
  live.Append(PollTime{kStart + 3605s, kBootAtStart + 3605s, kBootAtStart + 3605s}, Block(3.8f));
  EXPECT_EQ(live.Newest(), kStart + 3605s);
}

// A past that reaches past the first live poll (a wall clock set back) is
// moved back before it; an empty live history takes the past as it is.
TEST(HistoryAbsence, OlderNeverReachesTheFirstLivePoll) {
  History live;
  live.Append(At(100s), Block(3.7f));
  History older;
  Polls(older, 90s, 200s);
  ASSERT_TRUE(live.TakeOlder(older));
  std::vector<WallTime> times;
  live.ForEachSample(live.Oldest(), live.Newest(), [&](WallTime t, const TStatusBlock&) { times.push_back(t); });
  ASSERT_EQ(times.size(), 111U);
  EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
  EXPECT_LT(times[109], times[110]);
  EXPECT_EQ(times[110], kStart + 100s);

  History empty;
  History past;
  Polls(past, 0s, 10s);
  ASSERT_TRUE(empty.TakeOlder(past));
  EXPECT_EQ(empty.FullSamples(), 10U);
  empty.Append(At(20s), Block(3.7f));
  EXPECT_EQ(empty.Newest(), kStart + 20s);
}

// Restarts without end keep the history bounded: the oldest absences go.
TEST(HistoryAbsence, ManyRestartsStayBounded) {
  History h;
  for (std::size_t i = 0; i < History::kMaxAbsences + 500; ++i) {
    const auto t = std::chrono::seconds{static_cast<long long>(i) * 20};
    h.Append(At(t), Block(3.6f));
    h.AppendAbsence(At(t), At(t + 10s), Hole::NotRunning);
  }
  EXPECT_LT(h.MemoryBytes(), History::kMaxBytes);
  ColumnView v;
  h.Decimate(kStart, kStart + 20s, 2, v);
  EXPECT_EQ(v.absent[0], Hole::None);  // the first went
  const WallTime last = kStart + std::chrono::seconds{static_cast<long long>(History::kMaxAbsences + 499) * 20};
  h.Decimate(last, last + 20s, 2, v);
  EXPECT_EQ(v.absent[0], Hole::NotRunning);
}

// A history that already folds its own polls into minutes takes no past.
TEST(HistoryAbsence, OlderRefusedOnceMinutesAreHeld) {
  History live;
  for (auto t = 0min; t < 25h; t += 1min) live.Append(At(t), Block(3.6f));
  ASSERT_GT(live.Minutes(), 0U);
  History older;
  Polls(older, 0s, 10s);
  EXPECT_FALSE(live.TakeOlder(older));
  EXPECT_FALSE(older.Empty());
}

}  // namespace
