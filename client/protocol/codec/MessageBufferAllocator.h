#pragma once
// The allocator of received messages' buffers. A buffer of a megabyte or more (the long lists
// a sign-in brings) is mapped from the system on its own and given back to it when freed; the
// C library's allocator would instead raise its threshold for mapping to the size of each large
// block freed, and keep the large blocks that every thread asks for afterwards on its heap. The
// pages of a mapped buffer are only taken as they are written, so a buffer may be given a
// message's largest size at once without costing memory it does not use. Smaller buffers come
// from the ordinary allocator.

#include <cstddef>
#include <cstdint>

namespace MessageBufferMemory {

// Buffers from this size on are mapped.
inline constexpr std::size_t kMappedFrom = 1024 * 1024;

// Throws std::bad_alloc when the memory cannot be had, as operator new does.
void* Allocate(std::size_t bytes);
// Frees what Allocate gave for the same number of bytes.
void Free(void* memory, std::size_t bytes) noexcept;

}  // namespace MessageBufferMemory

template <typename T>
class MessageBufferAllocator {
 public:
  using value_type = T;

  MessageBufferAllocator() = default;
  template <typename U>
  MessageBufferAllocator(const MessageBufferAllocator<U>&) noexcept {}

  T* allocate(std::size_t count) {
    return static_cast<T*>(MessageBufferMemory::Allocate(count * sizeof(T)));
  }
  void deallocate(T* memory, std::size_t count) noexcept {
    MessageBufferMemory::Free(memory, count * sizeof(T));
  }

  template <typename U>
  bool operator==(const MessageBufferAllocator<U>&) const noexcept {
    return true;
  }
};
