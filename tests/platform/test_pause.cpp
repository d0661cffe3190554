// PauseFor on a manual clock: how long it waits and when it pumps messages.

#include "platform/pause.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace std::chrono_literals;

// Counts pumps; the every-turn form moves the clock by one step per turn, as a
// message loop that wakes for each message would.
class CountingPump final : public platform::MessagePump {
 public:
  explicit CountingPump(std::chrono::milliseconds step) : step_(step) {}
  void ProcessPendingMessages() override {
    ++pending;
    if (onPump) onPump();
  }
  void ProcessMessagesUntil(platform::Clock& clock, platform::TimePoint deadline) override {
    ++turns;
    if (onPump) onPump();
    clock.SleepUntil(std::min(deadline, clock.Now() + step_));
  }
  int pending = 0;
  int turns = 0;
  std::function<void()> onPump;

 private:
  std::chrono::milliseconds step_;
};

TEST(PauseFor, OnceBeforeWaitPumpsOnceThenWaitsPastTheSpan) {
  platform::ManualClock clock;
  CountingPump pump(50ms);
  const auto start = clock.Now();
  platform::PauseFor(clock, pump, platform::ShortPause, platform::PumpForm::OnceBeforeWait);
  EXPECT_EQ(pump.pending, 1);
  EXPECT_EQ(pump.turns, 0);
  EXPECT_GT(clock.Now() - start, platform::ShortPause);
  EXPECT_LT(clock.Now() - start, platform::ShortPause + 1ms);
}

TEST(PauseFor, EveryTurnPumpsUntilTheSpanHasPassed) {
  platform::ManualClock clock;
  CountingPump pump(50ms);
  const auto start = clock.Now();
  platform::PauseFor(clock, pump, platform::ShortPause, platform::PumpForm::EveryTurn);
  EXPECT_EQ(pump.pending, 0);
  EXPECT_EQ(pump.turns, 5);  // four full steps, then the last instant past the span
  EXPECT_GT(clock.Now() - start, platform::ShortPause);
}

TEST(PauseFor, TimeSpentHandlingMessagesCountsTowardTheSpan) {
  platform::ManualClock clock;
  CountingPump pump(50ms);
  pump.onPump = [&] { clock.Advance(3s); };  // a nested handler that takes longer than the wait
  const auto start = clock.Now();
  platform::PauseFor(clock, pump, platform::LongPause, platform::PumpForm::OnceBeforeWait);
  EXPECT_EQ(clock.Now() - start, 3s);
}

}  // namespace
