#include "AllocatorArenas.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

bool UseOneAllocatorArena() {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's allocator replaces the C library's: there is nothing to set.
  return true;
#elif defined(__GLIBC__)
  return mallopt(M_ARENA_MAX, 1) == 1;
#else
  return false;
#endif
}
