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

}  // namespace platform
