#include "PartReader.h"

#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>

#include "PeerDatagrams.h"

namespace {

// 46 whole parts.
constexpr std::size_t kBlockBytes = 46 * kPeerPartBytes;

}  // namespace

PartReader::PartReader(int fd)
    : m_fd(fd), m_block(std::make_unique_for_overwrite<std::uint8_t[]>(kBlockBytes)) {}

std::span<const std::uint8_t> PartReader::Next(std::size_t count) {
  count = std::min(count, kBlockBytes);
  if (m_end - m_start < count && !m_ended) {
    std::memmove(m_block.get(), m_block.get() + m_start, m_end - m_start);
    m_end -= m_start;
    m_start = 0;
    while (m_end < count) {
      const ssize_t n = ::read(m_fd, m_block.get() + m_end, kBlockBytes - m_end);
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
