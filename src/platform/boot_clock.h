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

// A wall clock and a boot clock that move with a given steady clock: the
// wall from the system's time when it was made, the boot clock as the steady
// one. For a program or test that drives a manual steady clock, so that its
// three clocks agree and nothing looks like a step or a suspend.
class FollowingClocks {
 public:
  explicit FollowingClocks(const Clock& steady);
  const WallClock& Wall() const { return wall_; }
  const BootClock& Boot() const { return boot_; }

 private:
  class FollowingWall final : public WallClock {
   public:
    FollowingWall(const Clock& steady, WallTimePoint origin) : steady_(steady), start_(steady.Now()), origin_(origin) {}
    WallTimePoint Now() const override {
      return origin_ + std::chrono::duration_cast<WallTimePoint::duration>(steady_.Now() - start_);
    }

   private:
    const Clock& steady_;
    TimePoint start_;
    WallTimePoint origin_;
  };
  class FollowingBoot final : public BootClock {
   public:
    explicit FollowingBoot(const Clock& steady) : steady_(steady) {}
    Duration Now() const override { return steady_.Now().time_since_epoch(); }

   private:
    const Clock& steady_;
  };
  FollowingWall wall_;
  FollowingBoot boot_;
};

// Whether `clock` is the system's steady clock (not a test's manual one).
bool IsSystemSteady(const Clock& clock);

}  // namespace platform
