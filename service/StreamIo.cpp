/*
 * Moves whole buffers over a socket by repeating recv or send until every byte has gone, since one
 * call may transfer only part.
 */
#include "StreamIo.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <cstdint>

bool ReadExact(int fd, void* buffer, std::size_t size) {
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::recv(fd, bytes + done, size - done, 0);
    if (got < 0 && errno == EINTR) continue;
    // 0 means the peer closed; an expired time-out also ends here, leaving the buffer partly
    // filled.
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

bool WriteAll(int fd, const void* buffer, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t sent = ::send(fd, bytes + done, size - done, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    done += static_cast<std::size_t>(sent);
  }
  return true;
}

void SetReceiveTimeout(int fd, long long milliseconds) {
  // 1500 ms becomes 1 s and 500000 µs; 0 means waiting without limit.
  timeval timeout{static_cast<time_t>(milliseconds / 1000),
                  static_cast<suseconds_t>((milliseconds % 1000) * 1000)};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
}
