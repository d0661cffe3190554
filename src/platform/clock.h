#pragma once
// The clock that timed waits read. The program uses the steady clock; tests
// use a manual clock so that the protocol's waits cost no real time.

#include <chrono>
#include <thread>

namespace platform {

using TimePoint = std::chrono::steady_clock::time_point;
using Duration = std::chrono::steady_clock::duration;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimePoint Now() const = 0;
  // Returns once Now() has reached `deadline` (at once if it has already).
  virtual void SleepUntil(TimePoint deadline) = 0;
};

class SteadyClock final : public Clock {
 public:
  TimePoint Now() const override { return std::chrono::steady_clock::now(); }
  void SleepUntil(TimePoint deadline) override { std::this_thread::sleep_until(deadline); }
};

// Time moves only when told to, or when someone sleeps on it.
class ManualClock final : public Clock {
 public:
  TimePoint Now() const override { return now_; }
  void SleepUntil(TimePoint deadline) override {
    if (deadline > now_) now_ = deadline;
  }
  void Advance(Duration by) { now_ += by; }

 private:
  TimePoint now_{};
};

}  // namespace platform
