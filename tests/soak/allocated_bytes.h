#pragma once
// The heap memory the process has in use right now, from the allocator that
// is linked in: AddressSanitizer's own in the sanitized build, else glibc's,
// or on Windows the C runtime's heap, block by block.

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// Part of the sanitizer runtime's interface; gcc ships the runtime without its header.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace test {

inline std::size_t AllocatedBytes() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#elif defined(_WIN32)
  std::size_t used = 0;
  _HEAPINFO entry{};
  while (_heapwalk(&entry) == _HEAPOK) {
    if (entry._useflag == _USEDENTRY) used += entry._size;
  }
  return used;
#else
  return mallinfo2().uordblks;
#endif
}

}  // namespace test
