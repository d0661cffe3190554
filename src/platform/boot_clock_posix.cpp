#include <time.h>

#include "boot_clock.h"

namespace platform {

Duration SystemBootClock::Now() const {
  timespec now{};
#ifdef CLOCK_BOOTTIME
  clock_gettime(CLOCK_BOOTTIME, &now);
#else
  // Without a clock that counts across a suspend, a suspend shows as a long
  // time between polls, as on Windows.
  clock_gettime(CLOCK_MONOTONIC, &now);
#endif
  return std::chrono::duration_cast<Duration>(std::chrono::seconds{now.tv_sec} + std::chrono::nanoseconds{now.tv_nsec});
}

}  // namespace platform
