#pragma once
// The memory this process holds right now: bytes the allocator has handed
// out and still counts as in use, and the resident set.
#include <cstddef>
#include <fstream>

#if defined(__GLIBC__)
#include <malloc.h>
#include <unistd.h>
#endif

namespace benchbase {

struct Memory {
  std::size_t heapBytes = 0;
  std::size_t residentBytes = 0;
};

inline Memory MemoryNow() {
  Memory memory;
#if defined(__GLIBC__)
  const struct mallinfo2 info = mallinfo2();
  memory.heapBytes = info.uordblks + info.hblkhd;  // small blocks and mmapped ones
  std::ifstream statm("/proc/self/statm");
  std::size_t size = 0;
  std::size_t resident = 0;
  if (statm >> size >> resident) memory.residentBytes = resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#endif
  return memory;
}

}  // namespace benchbase
