// The parts of uvra-cli's log that need no controller: the times --from and
// --to take, and the events a run of polls tells.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/log/log_time.h"
#include "cli/log/poll_changes.h"

namespace {

using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::minutes;

// 2026-12-16T03:41:08.123Z
const model::WallTime kNow{milliseconds{1797392468123}};

// A zone two hours east of UTC, with no moment on 2026-03-29 between 02:00 and 03:00.
std::optional<model::WallTime> TwoHoursEast(model::WallTime face) {
  const auto gapStart = std::chrono::sys_days{std::chrono::year{2026} / 3 / 29} + hours{2};
  if (face >= gapStart && face < gapStart + hours{1}) return std::nullopt;
  return face - hours{2};
}

model::WallTime Utc(int y, unsigned m, unsigned d, int h, int min, int s = 0, int ms = 0) {
  return std::chrono::sys_days{std::chrono::year{y} / m / d} + hours{h} + minutes{min} + std::chrono::seconds{s} +
         milliseconds{ms};
}

TEST(LogTime, ReadsRelativeLocalAndUtcTimes) {
  struct Case {
    const char* text;
    model::WallTime expected;
  };
  const std::vector<Case> cases{
      {"now", kNow},
      {"-1h", kNow - hours{1}},
      {"-24h", kNow - hours{24}},
      {"-30m", kNow - minutes{30}},
      {"-90s", kNow - std::chrono::seconds{90}},
      {"-7d", kNow - std::chrono::days{7}},
      {"2026-12-16", Utc(2026, 12, 15, 22, 0)},  // local midnight
      {"2026-12-16T14:05", Utc(2026, 12, 16, 12, 5)},
      {"2026-12-16 14:05:30", Utc(2026, 12, 16, 12, 5, 30)},
      {"2026-12-16T13:05:30.25Z", Utc(2026, 12, 16, 13, 5, 30, 250)},
      {"2026-12-16T13:05:30.123456Z", Utc(2026, 12, 16, 13, 5, 30, 123)},
      {"2026-12-16T13:05Z", Utc(2026, 12, 16, 13, 5)},
      {"2026-12-16T14:05+01:00", Utc(2026, 12, 16, 13, 5)},
      {"2026-12-16T08:05-0500", Utc(2026, 12, 16, 13, 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    const auto time = cli::ParseLogTime(c.text, kNow, TwoHoursEast, error);
    ASSERT_TRUE(time) << error;
    EXPECT_EQ(*time, c.expected);
  }
}

TEST(LogTime, RefusesWhatIsNoTimeInOneLine) {
  for (const char* text : {"", "yesterday", "-1", "-1w", "-h", "1h", "+1h", "2026-12-16T", "2026-13-01", "2026-02-30",
                           "2026-12-16T24:00", "2026-12-16T14:61", "2026-12-16T14:05:30.", "2026-12-16T14:05Zx",
                           "2026-12-16T14:05+1", "16.12.2026", "2026-03-29T02:30"}) {
    SCOPED_TRACE(text);
    std::string error;
    EXPECT_FALSE(cli::ParseLogTime(text, kNow, TwoHoursEast, error));
    EXPECT_NE(error.find("is not a time"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

TEST(PollChanges, TellsGapsAndFlagsOncePerChange) {
  using model::JournalEvent;
  protocol::TStatusBlock calm, warning, fault;
  warning.bytes[protocol::TStatusBlock::kStateFlags] = protocol::TStatusBlock::kWarningBit;
  fault.bytes[protocol::TStatusBlock::kStateFlags] =
      protocol::TStatusBlock::kWarningBit | protocol::TStatusBlock::kFaultBit;
  cli::PollChanges changes;
  const auto after = [&](const protocol::TStatusBlock* block) {
    std::vector<JournalEvent> events;
    for (const auto& change : changes.After(block, "no reply")) events.push_back(change.event);
    return events;
  };
  using Events = std::vector<JournalEvent>;
  EXPECT_EQ(after(&calm), Events{});
  EXPECT_EQ(after(&warning), Events{JournalEvent::WarningBegan});
  EXPECT_EQ(after(&warning), Events{});
  EXPECT_EQ(after(nullptr), Events{JournalEvent::NoReplyBegan});
  EXPECT_EQ(after(nullptr), Events{});
  // Over the gap the warning stays as last seen: no second warning_began.
  EXPECT_EQ(after(&fault), (Events{JournalEvent::NoReplyEnded, JournalEvent::FaultBegan}));
  EXPECT_EQ(after(&calm), (Events{JournalEvent::WarningEnded, JournalEvent::FaultEnded}));
}

}  // namespace
