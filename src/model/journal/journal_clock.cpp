#include "model/journal/journal_clock.h"

#include <utility>

namespace model {

JournalClock::JournalClock(const platform::Clock& steady, WallClock wall) : steady_(steady), wall_(std::move(wall)) {}

JournalStamp JournalClock::Start() {
  start_ = steady_.Now();
  seq_ = 0;
  return Read();
}

JournalStamp JournalClock::Next() {
  ++seq_;
  return Read();
}

JournalStamp JournalClock::Read() {
  using std::chrono::milliseconds;
  return {std::chrono::time_point_cast<milliseconds>(wall_()), seq_,
          std::chrono::duration_cast<milliseconds>(steady_.Now() - start_)};
}

std::optional<std::chrono::milliseconds> ClockStep(const JournalStamp& before, const JournalStamp& after) {
  const auto step = (after.utc - before.utc) - (after.steady - before.steady);
  if (step > std::chrono::seconds{-1} && step < std::chrono::seconds{1}) return std::nullopt;
  return step;
}

}  // namespace model
