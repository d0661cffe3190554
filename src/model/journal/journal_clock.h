#pragma once
// Stamps the rows of one session: reads the wall clock and the steady clock
// once per row and counts them. Tests give a manual clock and a wall clock
// they step.

#include <chrono>
#include <functional>
#include <optional>

#include "model/journal/journal.h"
#include "platform/clock.h"

namespace model {

class JournalClock {
 public:
  using WallClock = std::function<std::chrono::system_clock::time_point()>;

  JournalClock(const platform::Clock& steady, WallClock wall);

  // The session's first stamp (seq 0, steady 0); the count starts again.
  JournalStamp Start();
  // The next row's stamp.
  JournalStamp Next();

 private:
  JournalStamp Read();

  const platform::Clock& steady_;
  WallClock wall_;
  platform::TimePoint start_{};
  std::uint64_t seq_ = 0;
};

// How far the wall clock was stepped between two stamps of a session: the
// wall clock's advance less the steady clock's, when it is a second or more.
std::optional<std::chrono::milliseconds> ClockStep(const JournalStamp& before, const JournalStamp& after);

}  // namespace model
