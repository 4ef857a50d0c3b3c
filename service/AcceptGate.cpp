/*
 * Accept loops until it has a connection to hand out, finds none waiting or has to rest;
 * connections it cannot keep are closed and counted inside the loop. m_restUntil ties it to the
 * poll loop: Accept sets it, and Listening and RestsUntil compare it with the time passed in, so
 * callers must give all three the same millisecond clock. No lock guards this state.
 */
#include "AcceptGate.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include "ServiceLog.h"

namespace {

int OpenReserve() {
  return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

bool OutOfDescriptors(int error) {
  return error == EMFILE || error == ENFILE;
}

}  // namespace

AcceptGate::AcceptGate(std::string name) : m_name(std::move(name)), m_reserve(OpenReserve()) {
  // The soft limit is read once, here: 1024 makes 1008 the first number refused, while an
  // unlimited or unreadable limit leaves only the reserve to fall back on.
  rlimit limit{};
  const rlim_t cap = getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : RLIM_INFINITY;
  m_limit = cap == RLIM_INFINITY || cap > rlim_t(INT_MAX) ? INT_MAX : int(cap) - kHeadroom;
}

AcceptGate::~AcceptGate() {
  if (m_reserve >= 0) ::close(m_reserve);
}

int AcceptGate::Accept(int listenFd, sockaddr_in* peer, std::int64_t now) {
  for (;;) {
    socklen_t length = sizeof *peer;
    const int fd = ::accept4(listenFd, reinterpret_cast<sockaddr*>(peer), &length,
                             SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= m_limit) {
      ::close(fd);
      ++m_refused;
      ServiceLog("%s: a connection closed at once: the descriptors left are kept", m_name.c_str());
      continue;
    }
    if (fd >= 0) return fd;
    if (errno == EINTR || errno == ECONNABORTED) continue;
    if (!OutOfDescriptors(errno)) return -1;  // none waits
    if (m_reserve >= 0) {
      ::close(m_reserve);
      const int refused = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
      // Saved at once, because the close and open below may overwrite errno.
      const int error = errno;
      if (refused >= 0) ::close(refused);
      m_reserve = OpenReserve();
      if (refused >= 0) {
        ++m_refused;
        ServiceLog("%s: a connection closed at once: no descriptor left", m_name.c_str());
        // With the reserve back the next waiting connection can be tried; without it the listener
        // rests.
        if (m_reserve >= 0) continue;
      } else if (!OutOfDescriptors(error) && error != EINTR && error != ECONNABORTED) {
        return -1;  // none waits (accept reports the limit before it looks)
      }
    }
    m_restUntil = now + kRestMs;
    ServiceLog("%s: no descriptor left; the listener rests for %lld ms", m_name.c_str(),
               static_cast<long long>(kRestMs));
    return -1;
  }
}

std::optional<std::int64_t> AcceptGate::RestsUntil(std::int64_t now) const {
  if (Listening(now)) return std::nullopt;
  return m_restUntil;
}
