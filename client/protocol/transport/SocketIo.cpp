/*
 * Builds IPv4 addresses and performs socket calls whose waiting is done in poll rather than in the
 * call itself. Connecting, sending and receiving go through Wait to WaitForSocket, which watches
 * the socket and the wake-up descriptor together, and the transfers themselves never block. A wait
 * that ends early reports through errno, EAGAIN for a time-out and EINTR for a wake-up, so callers
 * can tell the two apart.
 */
#include "SocketIo.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::optional<in_addr> ResolveIpv4(const QString& host) {
  const QByteArray name = host.trimmed().toUtf8();
  if (name.isEmpty()) return std::nullopt;
  in_addr address{};
  // Dotted text is converted directly; only a name goes to the resolver, which may block.
  if (inet_pton(AF_INET, name.constData(), &address) == 1) return address;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* result = nullptr;
  if (getaddrinfo(name.constData(), nullptr, &hints, &result) != 0 || result == nullptr) {
    return std::nullopt;
  }
  address = reinterpret_cast<const sockaddr_in*>(result->ai_addr)->sin_addr;
  freeaddrinfo(result);
  return address;
}

QString Ipv4Text(in_addr address) {
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address, text, sizeof text);
  return QString::fromLatin1(text);
}

std::optional<sockaddr_in> MakeIpv4Address(const QString& host, std::uint16_t port) {
  auto address = ResolveIpv4(host);
  if (!address) return std::nullopt;
  sockaddr_in result{};
  result.sin_family = AF_INET;
  result.sin_addr = *address;
  result.sin_port = htons(port);
  return result;
}

sockaddr_in LoopbackAddress(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  return address;
}

WaitResult WaitForSocket(int fd, bool forWrite, int wakeFd, int timeoutMs) {
  pollfd fds[2] = {};
  fds[0].fd = fd;
  fds[0].events = forWrite ? POLLOUT : POLLIN;
  fds[1].fd = wakeFd;
  fds[1].events = POLLIN;
  const nfds_t count = wakeFd >= 0 ? 2 : 1;
  for (;;) {
    const int ready = poll(fds, count, timeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return WaitResult::kError;
    if (ready == 0) return WaitResult::kTimeout;
    // The wake-up is looked at first, so a stop wins even when the socket is ready as well.
    if (count == 2 && fds[1].revents != 0) return WaitResult::kWoken;
    if (fds[0].revents & POLLNVAL) return WaitResult::kError;
    return WaitResult::kReady;  // readable, writable, or an error that the next call reports
  }
}

namespace {

bool Wait(int fd, bool forWrite, int wakeFd, int timeoutMs) {
  switch (WaitForSocket(fd, forWrite, wakeFd, timeoutMs)) {
    case WaitResult::kReady:
      return true;
    case WaitResult::kTimeout:
      errno = EAGAIN;
      return false;
    case WaitResult::kWoken:
      errno = EINTR;
      return false;
    case WaitResult::kError:
      return false;
  }
  return false;
}

}  // namespace

bool ConnectSocket(int fd, const sockaddr_in& address, int wakeFd, int timeoutMs) {
  const int flags = fcntl(fd, F_GETFL, 0);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return false;
  bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  if (!connected && errno == EINPROGRESS && Wait(fd, true, wakeFd, timeoutMs)) {
    int error = 0;
    socklen_t length = sizeof error;
    // A refused connection makes the socket writable too, so only SO_ERROR tells whether the
    // connect succeeded.
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0) {
      connected = error == 0;
      if (!connected) errno = error;
    }
  }
  // Restoring the flags can overwrite errno, which the caller is to read.
  const int savedErrno = errno;
  fcntl(fd, F_SETFL, flags);
  errno = savedErrno;
  return connected;
}

// The time-out applies to each wait, not to the whole. A partial send moves on: of 10 bytes with 4
// taken, the next round offers the other 6.
bool SendAll(int fd, const void* data, std::size_t length, int wakeFd, int timeoutMs) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  while (length > 0) {
    if (!Wait(fd, true, wakeFd, timeoutMs)) return false;
    const ssize_t sent = send(fd, bytes, length, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (sent <= 0) return false;
    bytes += sent;
    length -= static_cast<std::size_t>(sent);
  }
  return true;
}

long RecvWait(int fd, void* buffer, std::size_t size, int wakeFd, int timeoutMs) {
  return RecvFromWait(fd, buffer, size, nullptr, wakeFd, timeoutMs);
}

long RecvFromWait(int fd, void* buffer, std::size_t size, sockaddr_in* from, int wakeFd,
                  int timeoutMs) {
  for (;;) {
    if (!Wait(fd, false, wakeFd, timeoutMs)) return -1;
    sockaddr_in sender{};
    socklen_t senderLength = sizeof sender;
    const ssize_t received = recvfrom(fd, buffer, size, MSG_DONTWAIT,
                                      reinterpret_cast<sockaddr*>(&sender), &senderLength);
    // Poll can report a datagram that the system then drops, for example for a bad checksum; the
    // receive finds nothing and the wait starts again. A wake-up does not come here, since Wait
    // has already returned false.
    if (received < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (received >= 0 && from != nullptr) *from = sender;
    return received;
  }
}

bool RecvExact(int fd, void* buffer, std::size_t size, int wakeFd, int timeoutMs) {
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  while (size > 0) {
    const long received = RecvWait(fd, bytes, size, wakeFd, timeoutMs);
    // 0 means that the peer ended the stream before size bytes had come; buffer then holds only a
    // part.
    if (received <= 0) return false;
    bytes += received;
    size -= static_cast<std::size_t>(received);
  }
  return true;
}

// Setting -1 keeps a second close from hitting a number the system has since given to another
// descriptor.
void CloseSocket(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}
