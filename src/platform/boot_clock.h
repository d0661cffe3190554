#pragma once
// The clocks a poll is stamped with besides the steady clock of the waits:
// the wall clock (UTC, what a person reads; NTP, the user or a resume may
// step it) and the boot clock, which never steps and keeps counting while
// the host sleeps.
//
// Linux: the steady clock is CLOCK_MONOTONIC, which stops during a suspend;
// the boot clock is CLOCK_BOOTTIME, which does not. A wall clock jump that
// the boot clock matches and the steady clock does not is a suspend.
// Windows: the steady clock (QueryPerformanceCounter) already counts across
// sleep and hibernation, so the boot clock is the steady clock; a sleep there
// shows as a long time between two polls, never as a clock step.
//
// Tests give manual clocks, so that a step or a suspend costs no real time.

#include <chrono>

#include "clock.h"

namespace platform {

using WallTimePoint = std::chrono::system_clock::time_point;

class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual WallTimePoint Now() const = 0;
};

class SystemWallClock final : public WallClock {
 public:
  WallTimePoint Now() const override { return std::chrono::system_clock::now(); }
};

// Time from an origin fixed while the host runs, counting across a suspend.
class BootClock {
 public:
  virtual ~BootClock() = default;
  virtual Duration Now() const = 0;
};

class SystemBootClock final : public BootClock {
 public:
  Duration Now() const override;
};

// The program's clocks, one each for the whole run.
WallClock& SystemWall();
BootClock& SystemBoot();

// A wall clock that moves only when told to: on, or stepped.
class ManualWallClock final : public WallClock {
 public:
  explicit ManualWallClock(WallTimePoint start) : now_(start) {}
  WallTimePoint Now() const override { return now_; }
  void Advance(Duration by) { now_ += std::chrono::duration_cast<WallTimePoint::duration>(by); }

 private:
  WallTimePoint now_;
};

class ManualBootClock final : public BootClock {
 public:
  Duration Now() const override { return now_; }
  void Advance(Duration by) { now_ += by; }

 private:
  Duration now_{};
};

}  // namespace platform
