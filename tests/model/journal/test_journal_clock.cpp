// The stamps of a session on manual clocks: a stepped wall clock is told
// once, with its size, a suspend is told as a suspend and never as a step,
// and the sequence and the steady offset count on whatever the wall does.

#include "model/journal/journal_clock.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/boot_clock.h"
#include "platform/clock.h"

namespace {

using std::chrono::milliseconds;
using namespace std::chrono_literals;

struct ClockCase {
  const char* name;
  milliseconds step;
  milliseconds suspend;
};

class JournalClockSteps : public testing::TestWithParam<ClockCase> {};

TEST_P(JournalClockSteps, StepToldOnceSuspendNeverAStep) {
  const ClockCase& c = GetParam();
  platform::ManualClock steady;
  platform::ManualBootClock boot;
  platform::ManualWallClock wall{std::chrono::sys_days{std::chrono::year{2026} / 12 / 1}};
  model::JournalClock clock(steady, boot, wall);
  auto pass = [&](milliseconds by) {
    steady.Advance(by);
    boot.Advance(by);
    wall.Advance(by);
  };
  std::vector<model::ClockReading> readings{clock.Start()};
  for (int i = 0; i < 10; ++i) {
    pass(800ms);
    readings.push_back(clock.Next());
  }
  wall.Advance(c.step + c.suspend);
  boot.Advance(c.suspend);
  for (int i = 0; i < 10; ++i) {
    pass(800ms);
    readings.push_back(clock.Next());
  }
  int steps = 0;
  int suspends = 0;
  for (std::size_t i = 0; i < readings.size(); ++i) {
    const model::ClockReading& r = readings[i];
    EXPECT_EQ(i, r.seq);
    EXPECT_EQ(milliseconds{800 * static_cast<long long>(i)}, r.steady) << "the steady clock ages the rows";
    EXPECT_EQ(r.utc, r.poll.utc);
    if (r.change.step) {
      ++steps;
      EXPECT_EQ(11U, i);
      EXPECT_EQ(c.step, *r.change.step);
    }
    if (r.change.suspended) {
      ++suspends;
      EXPECT_EQ(11U, i);
      EXPECT_EQ(c.suspend, *r.change.suspended);
    }
  }
  const bool stepped = c.step >= model::kClockStepThreshold || c.step <= -model::kClockStepThreshold;
  EXPECT_EQ(stepped ? 1 : 0, steps);
  EXPECT_EQ(c.suspend != 0ms ? 1 : 0, suspends);
}

INSTANTIATE_TEST_SUITE_P(Cases, JournalClockSteps,
                         testing::Values(ClockCase{"BackOneHour", -1h, 0ms}, ClockCase{"ForwardOneHour", 1h, 0ms},
                                         ClockCase{"Forward25Hours", 25h, 0ms},
                                         ClockCase{"Forward31Days", std::chrono::days{31}, 0ms},
                                         ClockCase{"Suspend10Hours", 0ms, 10h},
                                         ClockCase{"SuspendThenStepBack", -1h, 10h},
                                         ClockCase{"BelowTheThreshold", 1999ms, 0ms}),
                         [](const auto& info) { return info.param.name; });

// A clock without a boot clock follows the steady clock: a step is still a
// step; the stamps' ClockStep tells the same.
TEST(JournalClock, WithoutABootClockAndFromStamps) {
  platform::ManualClock steady;
  platform::ManualWallClock wall{std::chrono::sys_days{std::chrono::year{2026} / 12 / 1}};
  model::JournalClock clock(steady, [&wall] { return wall.Now(); });
  const model::ClockReading first = clock.Start();
  steady.Advance(800ms);
  wall.Advance(800ms - 1h);
  const model::ClockReading second = clock.Next();
  ASSERT_TRUE(second.change.step.has_value());
  EXPECT_EQ(-1h, *second.change.step);
  EXPECT_FALSE(second.change.suspended.has_value());
  EXPECT_EQ(std::optional<milliseconds>{-1h}, model::ClockStep(first, second));
  EXPECT_EQ(std::nullopt, model::ClockStep(first, first));
}

}  // namespace
