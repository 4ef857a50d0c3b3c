#include "AllocatorArenas.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

bool LimitAllocatorArenas() {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's allocator replaces the C library's: there is nothing to set.
  return true;
#elif defined(__GLIBC__)
  constexpr int kArenas = 2;
  return mallopt(M_ARENA_MAX, kArenas) == 1;
#else
  return false;
#endif
}
