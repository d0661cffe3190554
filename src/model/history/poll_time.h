#pragma once
// When a poll came, by three clocks read together, and what a later reading
// tells about the time between: a wall clock stepped (NTP at boot, a manual
// change, a correction after a resume) or a host that slept.

#include <chrono>
#include <optional>

namespace model {

// Wall-clock time of a poll, to the millisecond (the resolution of the CSV).
using WallTime = std::chrono::sys_time<std::chrono::milliseconds>;

// The wall clock (UTC), the steady clock (never steps; stops in a suspend on
// Linux) and the boot clock (never steps, counts across a suspend). Steady
// and boot count from origins fixed while the host runs.
struct PollTime {
  WallTime utc{};
  std::chrono::milliseconds steady{0};
  std::chrono::milliseconds boot{0};

  // Times from one clock that neither steps nor sleeps: tests, and records
  // replayed in the order they were taken.
  static PollTime OnOneClock(WallTime time) { return {time, time.time_since_epoch(), time.time_since_epoch()}; }
};

// A wall clock that moves this much further than the boot clock is stepped;
// less is the drift of two clocks read a moment apart.
inline constexpr std::chrono::seconds kClockStepThreshold{2};

struct ClockChange {
  // The wall clock's advance less the boot clock's: how far it was stepped.
  std::optional<std::chrono::milliseconds> step;
  // The boot clock's advance less the steady clock's: how long the host slept.
  std::optional<std::chrono::milliseconds> suspended;
};

// What happened between two readings besides time passing. A wall jump the
// boot clock matches is a suspend, not a step.
inline ClockChange CompareClocks(const PollTime& before, const PollTime& after) {
  ClockChange change;
  const auto step = (after.utc - before.utc) - (after.boot - before.boot);
  if (step >= kClockStepThreshold || step <= -kClockStepThreshold) change.step = step;
  const auto slept = (after.boot - before.boot) - (after.steady - before.steady);
  if (slept >= kClockStepThreshold) change.suspended = slept;
  return change;
}

}  // namespace model
