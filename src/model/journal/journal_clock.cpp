/*
 * Each reading samples the steady clock, then the wall clock, then the boot clock, and is compared
 * with the one kept from the call before, so a reading also becomes the baseline for the next.
 * Start sets the origin of the session's steady times and must come before Next.
 */
#include "model/journal/journal_clock.h"

#include <utility>

namespace model {

using std::chrono::duration_cast;
using std::chrono::milliseconds;

JournalClock::JournalClock(const platform::Clock& steady, WallClock wall)
    : steady_(steady), boot_(nullptr), wall_(std::move(wall)) {}

JournalClock::JournalClock(const platform::Clock& steady, const platform::BootClock& boot, WallClock wall)
    : steady_(steady), boot_(&boot), wall_(std::move(wall)) {}

// The lambda holds `wall` by reference, so that clock must outlive this object, as must the steady
// and boot clocks.
JournalClock::JournalClock(const platform::Clock& steady, const platform::BootClock& boot,
                           const platform::WallClock& wall)
    : JournalClock(steady, boot, [&wall] { return wall.Now(); }) {}

ClockReading JournalClock::Start() {
  start_ = steady_.Now();
  seq_ = 0;
  // Otherwise a new session's first reading would be compared with the old session's last.
  last_.reset();
  return Read();
}

ClockReading JournalClock::Next() {
  ++seq_;
  return Read();
}

ClockReading JournalClock::Read() {
  const platform::TimePoint steady = steady_.Now();
  ClockReading reading;
  reading.utc = std::chrono::time_point_cast<milliseconds>(wall_());
  reading.seq = seq_;
  reading.steady = duration_cast<milliseconds>(steady - start_);
  reading.poll.utc = reading.utc;
  // Counted from the clock's own epoch, not from Start as reading.steady is.
  reading.poll.steady = duration_cast<milliseconds>(steady.time_since_epoch());
  reading.poll.boot = boot_ != nullptr ? duration_cast<milliseconds>(boot_->Now()) : reading.poll.steady;
  if (last_) reading.change = CompareClocks(*last_, reading.poll);
  last_ = reading.poll;
  return reading;
}

std::optional<milliseconds> ClockStep(const JournalStamp& before, const JournalStamp& after) {
  // A wall advance of 65 s over 5 steady seconds gives +60 s; a wall clock set back gives a
  // negative step.
  const auto step = (after.utc - before.utc) - (after.steady - before.steady);
  if (step > -kClockStepThreshold && step < kClockStepThreshold) return std::nullopt;
  return step;
}

}  // namespace model
