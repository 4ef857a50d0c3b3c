/*
 * Wraps non-blocking Unix stream sockets so that waiting happens only in poll or short sleeps,
 * bounded by the caller's deadline. Listen and Connect build an address and return an owning
 * object, and Accept does the same for each waiting peer. Failure yields an object that is not
 * open. Calls interrupted by a signal are retried throughout.
 */
#include "LocalSocket.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The address of path; false when the path does not fit.
bool Address(const QString& path, sockaddr_un* address) {
  const QByteArray name = QFile::encodeName(path);
  *address = {};
  address->sun_family = AF_UNIX;
  // The name must leave room for the terminating zero that the cleared structure supplies, so a
  // name exactly as long as sun_path is refused.
  if (name.isEmpty() || static_cast<std::size_t>(name.size()) >= sizeof address->sun_path)
    return false;
  std::memcpy(address->sun_path, name.constData(), static_cast<std::size_t>(name.size()));
  return true;
}

int NewSocket() {
  return socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

// Waits for the events on fd until the deadline; false when it passed first.
bool WaitFor(int fd, short events, const QDeadlineTimer& deadline) {
  for (;;) {
    pollfd entry{fd, events, 0};
    // Computed anew on each pass, so signals cannot stretch the wait. A deadline that never
    // expires gives -1, which poll takes as no limit.
    const qint64 remaining = deadline.remainingTime();
    const int ready = poll(&entry, 1, remaining < 0 ? -1 : static_cast<int>(remaining));
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

}  // namespace

LocalSocket::~LocalSocket() {
  if (m_fd >= 0) close(m_fd);
}

LocalSocket::LocalSocket(LocalSocket&& other) noexcept : m_fd(other.m_fd) {
  // Ownership moves with the descriptor; left in both objects, it would be closed twice.
  other.m_fd = -1;
}

LocalSocket& LocalSocket::operator=(LocalSocket&& other) noexcept {
  if (this != &other) {
    if (m_fd >= 0) close(m_fd);
    m_fd = other.m_fd;
    other.m_fd = -1;
  }
  return *this;
}

LocalSocket LocalSocket::Listen(const QString& path, QString* error) {
  sockaddr_un address{};
  if (!Address(path, &address)) {
    *error = QStringLiteral("the path is too long");
    return {};
  }
  // On failure this local object closes the descriptor on return, after errno has been turned into
  // text.
  LocalSocket listener(NewSocket());
  if (!listener.IsOpen() ||
      bind(listener.m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener.m_fd, SOMAXCONN) != 0) {
    *error = QString::fromLocal8Bit(std::strerror(errno));
    return {};
  }
  return listener;
}

LocalSocket LocalSocket::Connect(const QString& path, const QDeadlineTimer& deadline) {
  sockaddr_un address{};
  if (!Address(path, &address)) return {};
  // A listener whose queue is full refuses a non-blocking connection for now: try again until
  // the deadline.
  for (;;) {
    // Each attempt uses a fresh socket, and at least one is made even when the deadline has
    // already passed.
    LocalSocket socket(NewSocket());
    if (!socket.IsOpen()) return {};
    if (connect(socket.m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
      return socket;
    if (errno != EAGAIN && errno != EINTR) return {};
    if (deadline.hasExpired()) return {};
    const qint64 remaining = deadline.remainingTime();
    // Pauses 10 ms between attempts, or less near the end: with 4 ms left it sleeps 4.
    std::this_thread::sleep_for(
        std::chrono::milliseconds(remaining < 0 ? 10 : std::min<qint64>(remaining, 10)));
  }
}

LocalSocket LocalSocket::Accept() const {
  for (;;) {
    // The flags are given again because an accepted socket does not inherit them from the
    // listener. With nobody waiting, fd is -1 and the result is not open.
    const int fd = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd >= 0 || errno != EINTR) return LocalSocket(fd);
  }
}

bool LocalSocket::PeerIsThisUser() const {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  // The kernel supplies these credentials, so the peer cannot simply claim another user in its
  // data.
  return getsockopt(m_fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
         length == sizeof credentials && credentials.uid == geteuid();
}

bool LocalSocket::WriteAll(const char* data, std::size_t size,
                           const QDeadlineTimer& deadline) const {
  while (size > 0) {
    // May take only part of the data, so the loop advances by what was sent. The deadline matters
    // only once the buffer is full, and a false result can leave some bytes already delivered.
    const ssize_t sent = send(m_fd, data, size, MSG_NOSIGNAL);
    if (sent > 0) {
      data += sent;
      size -= static_cast<std::size_t>(sent);
    } else if (sent < 0 && errno == EINTR) {
      continue;
    } else if (sent < 0 && errno == EAGAIN) {
      if (!WaitFor(m_fd, POLLOUT, deadline)) return false;
    } else {
      return false;
    }
  }
  return true;
}

long LocalSocket::ReadWaiting(char* data, std::size_t size, bool* broken) const {
  *broken = false;
  for (;;) {
    const ssize_t got = recv(m_fd, data, size, 0);
    if (got >= 0) return static_cast<long>(got);
    if (errno == EINTR) continue;
    *broken = errno != EAGAIN;
    return -1;
  }
}

bool LocalSocket::WaitReadable(const QDeadlineTimer& deadline) const {
  return WaitFor(m_fd, POLLIN, deadline);
}
