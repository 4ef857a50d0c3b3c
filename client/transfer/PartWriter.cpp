/*
 * Gathers adjoining parts in memory and writes them with pwrite at their own offset, so the
 * descriptor's file position plays no part.
 */
#include "PartWriter.h"

#include <unistd.h>

#include <cerrno>

#include "PartReader.h"

PartWriter::PartWriter(int fd) : m_fd(fd) {
  m_block.reserve(kPartBlockBytes);
}

void PartWriter::Start(int fd) {
  m_fd = fd;
  m_block.clear();
}

bool PartWriter::Put(std::span<const std::uint8_t> data, std::uint64_t offset) {
  // With 1000 bytes held for offset 0, a part for 1000 joins them, while one for 3000 forces a
  // flush first.
  const bool continues = !m_block.empty() && offset == m_offset + m_block.size();
  if (!continues || m_block.size() + data.size() > kPartBlockBytes) {
    if (!Flush()) return false;
    m_offset = offset;
  }
  m_block.insert(m_block.end(), data.begin(), data.end());
  return true;
}

bool PartWriter::Flush() {
  for (std::size_t done = 0; done < m_block.size();) {
    const ssize_t n = ::pwrite(m_fd, m_block.data() + done, m_block.size() - done,
                               static_cast<off_t>(m_offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes sets no errno, so one is supplied for the caller.
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  m_block.clear();
  return true;
}
