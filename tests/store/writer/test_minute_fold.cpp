// The log's minutes hold what the window's History holds for the same polls:
// per UTC minute the least and greatest value of every series and the marks.

#include <gtest/gtest.h>

#include <cmath>

#include "model/history/history.h"
#include "store/writer/minute_fold.h"
#include "support/store_fixture.h"

namespace {

using namespace std::chrono_literals;

// Brings a History value to the unit of the log. Temperature stays in whole degrees. The rest goes
// from a float to thousandths, rounded: 3.3f is really 3.29999995, which gives 3300, where a plain
// cast would give 3299.
std::int64_t InLog(float value, std::size_t series) {
  if (series == static_cast<std::size_t>(model::Series::Temperature)) return static_cast<std::int64_t>(value);
  return static_cast<std::int64_t>(std::round(static_cast<double>(value) * 1000.0));
}

// Feeds the same 1000 polls to the History and to the fold, then asks the History for each
// finished minute as a single column and compares the two.
TEST(MinuteFold, MinutesMatchTheHistoryOfTheSamePolls) {
  store_test::Stamps stamps(1'798'761'600'000 + 17'300);  // polls do not start on a minute
  store_test::Blocks blocks;
  model::History history;
  store::MinuteFold fold;
  std::vector<store::MinuteRow> minutes;
  stamps.Start();
  for (int i = 0; i < 1000; ++i) {
    stamps.Advance(800ms);
    const auto stamp = stamps.Next();
    if (i % 97 == 5) {  // a poll without a reply now and then
      history.AppendGap(stamp.utc);
      // Add returns a minute only when a poll falls into a later one; otherwise it returns
      // nothing.
      if (auto closed = fold.Add(stamp, nullptr)) minutes.push_back(*closed);
      continue;
    }
    auto block = blocks.Next();
    // The bit is added by OR, so the block's other state flags stay as they were.
    if (i % 41 == 0) block.bytes[protocol::TStatusBlock::kStateFlags] |= protocol::TStatusBlock::kWarningBit;
    history.Append(stamp.utc, block);
    if (auto closed = fold.Add(stamp, &block)) minutes.push_back(*closed);
  }
  // No later poll comes to end the last minute, so Close has to hand it out. The polls split into
  // 53, twelve times 75, and 47, which makes the 14 minutes.
  if (auto last = fold.Close()) minutes.push_back(*last);
  ASSERT_EQ(minutes.size(), 14u);  // 800 s from hh:00:17

  std::int64_t polls = 0;
  model::ColumnView view;
  for (const auto& minute : minutes) {
    SCOPED_TRACE("minute at " + std::to_string(minute.startMs));
    polls += minute.polls;
    const model::WallTime from{std::chrono::milliseconds{minute.startMs}};
    // One column over exactly this minute, so index 0 of the view holds its extremes and marks.
    history.Decimate(from, from + 1min, 1, view);
    ASSERT_TRUE(view.filled[0]);
    EXPECT_EQ(minute.marks, view.marks[0]);
    for (std::size_t s = 0; s < model::kSeriesCount; ++s) {
      EXPECT_EQ(minute.low[s], InLog(view.low[s][0], s)) << "series " << s;
      EXPECT_EQ(minute.high[s], InLog(view.high[s][0], s)) << "series " << s;
    }
  }
  EXPECT_EQ(polls, 1000);
}

// Ten polls over 8 s, all unanswered, stay within one minute, so Add never returns one. Close
// gives the minute with its polls counted and no replies, and a second Close has nothing left to
// give.
TEST(MinuteFold, MinuteOfGapsOnlyHasNoValues) {
  store_test::Stamps stamps;
  store::MinuteFold fold;
  stamps.Start();
  for (int i = 0; i < 10; ++i) {
    stamps.Advance(800ms);
    EXPECT_FALSE(fold.Add(stamps.Next(), nullptr));
  }
  const auto minute = fold.Close();
  ASSERT_TRUE(minute);
  EXPECT_EQ(minute->polls, 10);
  EXPECT_EQ(minute->replies, 0);
  EXPECT_FALSE(fold.Close());
}

}  // namespace
