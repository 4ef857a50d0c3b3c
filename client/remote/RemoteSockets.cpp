/*
 * Wraps the system's IPv4 TCP calls for reading whole records, sending whole buffers, connecting
 * within a time limit and setting socket options. Reads go through poll first: RecvRecord repeats
 * RecvExact, which waits in WaitReadable before each recv and carries its progress in the caller's
 * count. Addresses and ports are in host order at this interface and are turned only where a
 * sockaddr is filled or read. The one shared state is the pinned host address.
 */
#include "RemoteSockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include <atomic>
#include <chrono>

#include "Log.h"

namespace RemoteSockets {

namespace {

// Host order; 0 stands for no pin, which makes HostAddress search the interfaces.
std::atomic<std::uint32_t> g_hostAddress{0};

QString SystemText(int error) {
  return QString::fromLocal8Bit(std::strerror(error));
}

// Waits until fd is readable: 1 readable, 0 the wait ended, -1 failure.
int WaitReadable(int fd, int timeoutMs) {
  pollfd entry{fd, POLLIN, 0};
  for (;;) {
    const int ready = ::poll(&entry, 1, timeoutMs);
    // A signal starts the wait again with the full time, so the limit can stretch.
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return -1;
    // A hang-up or socket error also counts as readable here, and the recv that follows reports
    // it.
    return ready == 0 ? 0 : 1;
  }
}

}  // namespace

long RecvExact(int fd, std::uint8_t* buffer, std::size_t length, std::size_t& done,
               int timeoutSeconds) {
  if (fd < 0) return -1;
  // The limit holds for each wait, not for the whole record: with 5 seconds, a record coming in
  // three pieces 4 seconds apart still completes.
  const int timeoutMs = timeoutSeconds < 0 ? -1 : timeoutSeconds * 1000;
  while (done < length) {
    const int ready = WaitReadable(fd, timeoutMs);
    if (ready < 0) {
      LogError(__FILE__, __LINE__, u"recv error, ret=%ld, error=%ld, errmsg=%s\r\n", -1L,
               static_cast<long>(errno), SystemText(errno));
      return -1;
    }
    if (ready == 0) return 0;
    const ssize_t got = ::recv(fd, buffer + done, length - done, 0);
    if (got == 0) {
      LogError(__FILE__, __LINE__,
               u"recv error[connection has been gracefully closed], ret=%ld, error=%ld, "
               u"errmsg=%s\r\n",
               0L, static_cast<long>(errno), SystemText(errno));
      return -1;
    }
    if (got < 0) {
      // poll may announce data that recv then does not find; this goes back to waiting instead of
      // failing the record.
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      LogError(__FILE__, __LINE__, u"recv error, ret=%ld, error=%ld, errmsg=%s\r\n", -1L,
               static_cast<long>(errno), SystemText(errno));
      return -1;
    }
    done += static_cast<std::size_t>(got);
  }
  return static_cast<long>(length);
}

bool RecvRecord(int fd, std::uint8_t* buffer, std::size_t length, int timeoutSeconds) {
  std::size_t done = 0;
  for (;;) {
    const long got = RecvExact(fd, buffer, length, done, timeoutSeconds);
    if (got < 0) return false;
    if (got > 0) return true;
    // With done at 0 no record has begun and the loop waits again; with 3 of 20 bytes read, the
    // wait that ends is a failure.
    if (done > 0) {
      LogError(__FILE__, __LINE__,
               u"recv error,read data timeout! require length %lu, read length %lu\r\n",
               static_cast<unsigned long>(length), static_cast<unsigned long>(done));
      return false;
    }
  }
}

bool SendAll(int fd, const std::uint8_t* buffer, std::size_t length) {
  if (fd < 0) return false;
  std::size_t sent = 0;
  while (sent < length) {
    // Without MSG_NOSIGNAL, sending to a closed connection would raise SIGPIPE, which ends the
    // process by default.
    const ssize_t put = ::send(fd, buffer + sent, length - sent, MSG_NOSIGNAL);
    if (put < 0) {
      if (errno == EINTR) continue;
      // A full socket buffer is no failure: poll waits without limit for room, and the rest is
      // sent from the same offset.
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd entry{fd, POLLOUT, 0};
        if (::poll(&entry, 1, -1) >= 0 || errno == EINTR) continue;
      }
      LogError(__FILE__, __LINE__, u"send error, errno=%d, errmsg=%s\r\n", errno,
               SystemText(errno));
      return false;
    }
    sent += static_cast<std::size_t>(put);
  }
  return true;
}

int CreateSocket() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    LogError(__FILE__, __LINE__, u"create socket error, errno=%d, errmsg=%s\r\n", errno,
             SystemText(errno));
  return fd;
}

// The socket is made non-blocking so that connect returns at once and poll can measure the time.
// On false the descriptor stays open and still belongs to the caller.
bool ConnectWithin(int fd, std::uint32_t address, std::uint16_t port, int milliseconds) {
  if (fd < 0) return false;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return false;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(address);
  bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
  if (!connected && errno == EINPROGRESS) {
    pollfd entry{fd, POLLOUT, 0};
    int ready;
    do {
      ready = ::poll(&entry, 1, milliseconds);
    } while (ready < 0 && errno == EINTR);
    int error = 0;
    socklen_t size = sizeof error;
    // A refused connection makes the socket writable too, so only SO_ERROR being 0 proves that it
    // is established.
    connected =
        ready == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
  }
  // The old flags come back after a failed connect as well.
  if (::fcntl(fd, F_SETFL, flags) < 0) return false;
  return connected;
}

bool SetNoDelay(int fd) {
  const int on = 1;
  return ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0;
}

bool SetNoLinger(int fd) {
  // With lingering off, close returns at once and the system goes on delivering unsent data.
  const linger off{0, 0};
  return ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &off, sizeof off) == 0;
}

bool SetBuffers(int fd, int receive, int send) {
  return ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive, sizeof receive) == 0 &&
         ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &send, sizeof send) == 0;
}

bool SetTimeouts(int fd, int milliseconds) {
  // Splits into seconds and microseconds: 2500 gives 2 and 500000. A limit of 0 means no time-out
  // to the system.
  const timeval limit{milliseconds / 1000, (milliseconds % 1000) * 1000};
  return ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) == 0 &&
         ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) == 0;
}

std::optional<std::uint16_t> LocalPort(int fd) {
  sockaddr_in bound{};
  socklen_t size = sizeof bound;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size) != 0) return std::nullopt;
  return ntohs(bound.sin_port);
}

std::uint32_t HostAddress() {
  if (const std::uint32_t pinned = g_hostAddress.load()) return pinned;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return 0;
  std::uint32_t found = 0;
  for (const ifaddrs* entry = list; entry && !found; entry = entry->ifa_next) {
    // An interface without an address has a null ifa_addr, so that test must come first.
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
    if (!(entry->ifa_flags & IFF_UP) || (entry->ifa_flags & IFF_LOOPBACK)) continue;
    found = ntohl(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr);
  }
  ::freeifaddrs(list);
  return found;
}

void SetHostAddress(std::uint32_t address) {
  g_hostAddress.store(address);
}

// Setting fd to -1 makes a second call on the same variable harmless.
void CloseSocket(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace RemoteSockets
