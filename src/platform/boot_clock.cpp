/*
 * Provides the shared system clocks, each created on its first call, and the clocks that follow a
 * given steady one.
 */
#include "boot_clock.h"

namespace platform {

WallClock& SystemWall() {
  static SystemWallClock clock;
  return clock;
}

BootClock& SystemBoot() {
  static SystemBootClock clock;
  return clock;
}

// Both members keep a reference to steady, so it must outlive this object.
FollowingClocks::FollowingClocks(const Clock& steady)
    : wall_(steady, std::chrono::system_clock::now()), boot_(steady) {}

bool IsSystemSteady(const Clock& clock) { return dynamic_cast<const SteadyClock*>(&clock) != nullptr; }

}  // namespace platform
