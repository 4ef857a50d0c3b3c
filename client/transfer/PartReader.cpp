/*
 * Hands out views into one block buffer and goes to the descriptor only when fewer bytes are left
 * than asked for.
 */
#include "PartReader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

PartReader::PartReader(int fd)
    : m_fd(fd), m_block(std::make_unique_for_overwrite<std::uint8_t[]>(kPartBlockBytes)) {}

std::span<const std::uint8_t> PartReader::Next(std::size_t count) {
  count = std::min(count, kPartBlockBytes);
  if (m_end - m_start < count && !m_ended) {
    // Moving the unread tail to the front overwrites parts handed out before, so an earlier span
    // must not be used after this.
    std::memmove(m_block.get(), m_block.get() + m_start, m_end - m_start);
    m_end -= m_start;
    m_start = 0;
    while (m_end < count) {
      const ssize_t n = ::read(m_fd, m_block.get() + m_end, kPartBlockBytes - m_end);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        m_ended = true;
        break;
      }
      m_end += static_cast<std::size_t>(n);
    }
  }
  const std::size_t taken = std::min(count, m_end - m_start);
  const std::span<const std::uint8_t> part(m_block.get() + m_start, taken);
  m_start += taken;
  return part;
}
