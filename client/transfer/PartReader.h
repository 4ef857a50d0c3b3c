#pragma once
// A file read from its start in parts of the peer protocol, taken from the disk in large blocks
// so that a part costs no system call of its own. A part comes out only whole: a file shorter
// than the caller expects gives a short last part, as a plain read of that part would.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "PeerDatagrams.h"

// The files' block on the disk, read and written at once: 46 whole parts.
inline constexpr std::size_t kPartBlockBytes = 46 * kPeerPartBytes;

class PartReader {
 public:
  // fd: open for reading at the position to start from; not owned.
  explicit PartReader(int fd);

  // The next count bytes (at most one block): the bytes there are, fewer only at the end of
  // the file or on a read failure. Valid until the next call.
  std::span<const std::uint8_t> Next(std::size_t count);

 private:
  int m_fd;
  std::unique_ptr<std::uint8_t[]> m_block;  // not cleared first: a file's parts go through
  std::size_t m_start = 0;  // the first byte of the block not yet handed out
  std::size_t m_end = 0;    // the end of what the block holds
  bool m_ended = false;     // the file gave no more
};
