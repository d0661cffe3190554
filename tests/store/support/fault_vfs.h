#pragma once
// A VFS over the system's own that fails on command: writes and syncs return
// SQLITE_FULL while `full` is set, as a disk that has run out of space does.
// Registered once under kFaultVfs; a connection uses it by name.

#include <atomic>

namespace store_test {

inline constexpr const char* kFaultVfs = "uvra-fault";

struct FaultKnobs {
  std::atomic<bool> full{false};
  std::atomic<int> writesFailed{0};
};

// Registers the VFS (once) and returns its knobs.
FaultKnobs& FaultVfs();

}  // namespace store_test
