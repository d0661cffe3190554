#include "boot_clock.h"

namespace platform {

// QueryPerformanceCounter, behind the steady clock, counts across sleep.
Duration SystemBootClock::Now() const { return std::chrono::steady_clock::now().time_since_epoch(); }

}  // namespace platform
