#pragma once
// Stamps the rows of one session: reads the wall clock, the steady clock and
// the boot clock once per row, counts the rows, and tells what happened to
// the clocks since the row before (see CompareClocks): a wall clock stepped
// (log it as JournalEvent::ClockStepped) or a host that slept (a gap, not a
// step). The window stamps each poll once and hands the same reading to the
// journal and to the history, so both see one time, one order and one step.
// Tests give manual clocks that they step.

#include <chrono>
#include <functional>
#include <optional>

#include "model/history/poll_time.h"
#include "model/journal/journal.h"
#include "platform/boot_clock.h"
#include "platform/clock.h"

namespace model {

// A stamp for the journal, with the clocks as read for the history and what
// changed since the reading before (nothing for a session's first).
struct ClockReading : JournalStamp {
  PollTime poll;
  ClockChange change;
};

class JournalClock {
 public:
  using WallClock = std::function<std::chrono::system_clock::time_point()>;

  // The boot clock follows `steady`: for hosts and tests that never sleep.
  JournalClock(const platform::Clock& steady, WallClock wall);
  // The program's: platform::SystemBoot() and platform::SystemWall().
  JournalClock(const platform::Clock& steady, const platform::BootClock& boot, WallClock wall);
  JournalClock(const platform::Clock& steady, const platform::BootClock& boot, const platform::WallClock& wall);

  // The session's first stamp (seq 0, steady 0); the count starts again.
  ClockReading Start();
  // The next row's stamp.
  ClockReading Next();

 private:
  ClockReading Read();

  const platform::Clock& steady_;
  const platform::BootClock* boot_;  // null: follows steady_
  WallClock wall_;
  platform::TimePoint start_{};
  std::uint64_t seq_ = 0;
  std::optional<PollTime> last_;
};

// How far the wall clock was stepped between two stamps of a session: the
// wall clock's advance less the steady clock's, when it is kClockStepThreshold
// or more. A stamp has no boot clock, so a suspend on Linux counts as a step
// here; readings tell the two apart (ClockReading::change).
std::optional<std::chrono::milliseconds> ClockStep(const JournalStamp& before, const JournalStamp& after);

}  // namespace model
