#pragma once
// A message pump for tests: counts how it is used and lets time pass on a
// manual clock as if messages arrived at a steady rate.

#include <chrono>
#include <functional>

#include "platform/clock.h"
#include "platform/pause.h"

namespace uitest {

class ScriptedPump final : public platform::MessagePump {
 public:
  explicit ScriptedPump(platform::ManualClock& clock) : clock_(clock) {}

  // Time a pending-message pass takes, and the gap between messages while
  // the pump waits for them.
  platform::Duration pendingCost{};
  platform::Duration messageGap = std::chrono::milliseconds(50);
  // Runs on every pass, as a handler started from a pump would.
  std::function<void()> onPump;

  int pendingPasses = 0;
  int waitingTurns = 0;

  void ProcessPendingMessages() override {
    ++pendingPasses;
    clock_.Advance(pendingCost);
    if (onPump) onPump();
  }

  void ProcessMessagesUntil(platform::Clock& clock, platform::TimePoint deadline) override {
    ++waitingTurns;
    const platform::TimePoint next = clock.Now() + messageGap;
    clock.SleepUntil(next < deadline ? next : deadline);
    if (onPump) onPump();
  }

 private:
  platform::ManualClock& clock_;
};

}  // namespace uitest
