/*
 * Takes the memory of message buffers from mmap or operator new, chosen by size alone. Free
 * repeats that choice from its own byte count, so a different count could hand memory to the wrong
 * release call.
 */
#include "MessageBufferAllocator.h"

#include <sys/mman.h>

#include <new>

namespace MessageBufferMemory {

namespace {

bool Mapped(std::size_t bytes) {
  return bytes >= kMappedFrom;
}

}  // namespace

void* Allocate(std::size_t bytes) {
  if (!Mapped(bytes)) return ::operator new(bytes);
  // A failed mmap returns MAP_FAILED, which is not null, hence the separate test below.
  void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) throw std::bad_alloc();
  return memory;
}

void Free(void* memory, std::size_t bytes) noexcept {
  if (memory == nullptr) return;
  if (Mapped(bytes)) {
    munmap(memory, bytes);
  } else {
    ::operator delete(memory);
  }
}

}  // namespace MessageBufferMemory
