#pragma once
// The received parts of a file, written in large blocks: a part that continues the bytes held
// joins them, and they go to the disk together when the block is full, when a part goes
// elsewhere in the file, or on Flush. The caller flushes before it closes or renames the file.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class PartWriter {
 public:
  // fd: open for writing; not owned.
  explicit PartWriter(int fd = -1);

  // Writes to another file from now on; what was held for the previous one is dropped.
  void Start(int fd);

  // Takes the bytes for the given offset of the file: false when a write failed (errno tells
  // why; ENOSPC for a full disk).
  bool Put(std::span<const std::uint8_t> data, std::uint64_t offset);
  // Writes what is held: false when that failed (errno tells why).
  bool Flush();

 private:
  int m_fd;
  std::vector<std::uint8_t> m_block;
  std::uint64_t m_offset = 0;  // where the held bytes go
};
