#include "StreamListener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <vector>

#include "MonotonicClock.h"
#include "ServiceLog.h"

StreamListener::StreamListener(std::string name, Serve serve)
    : m_name(std::move(name)), m_serve(std::move(serve)) {}

StreamListener::~StreamListener() {
  Stop();
}

std::uint16_t StreamListener::Start(std::uint16_t port) {
  m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (m_listenFd < 0) throw std::runtime_error(m_name + ": no socket");
  const int reuse = 1;
  ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  socklen_t length = sizeof address;
  if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(m_listenFd, 64) != 0 ||
      ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    const std::string reason = std::strerror(errno);
    ::close(m_listenFd);
    m_listenFd = -1;
    throw std::runtime_error(m_name + ": cannot listen: " + reason);
  }
  m_wakeFd = ::eventfd(0, EFD_CLOEXEC);
  m_thread = std::thread([this] { Accept(); });
  return ntohs(address.sin_port);
}

void StreamListener::Accept() {
  for (;;) {
    // A resting listener is left out (poll ignores a negative descriptor) until its rest ends.
    const std::int64_t polled = MonotonicMs();
    const std::optional<std::int64_t> rest = m_gate.RestsUntil(polled);
    pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {rest ? -1 : m_listenFd, POLLIN, 0}};
    if (::poll(fds, 2, rest ? static_cast<int>(*rest - polled) : -1) < 0) {
      if (errno == EINTR) continue;
      ServiceLog("%s: poll failed: %s", m_name.c_str(), std::strerror(errno));
      return;
    }
    if (fds[0].revents) return;
    if (fds[1].revents == 0) continue;
    // The descriptors of ended connections are given back before a new one is taken.
    Reap(false);
    sockaddr_in peer{};
    const int fd = m_gate.Accept(m_listenFd, &peer, MonotonicMs());
    if (fd < 0) continue;
    // The gate hands out non-blocking sockets; the connection's thread reads and writes blocking.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const std::lock_guard lock(m_mutex);
    if (m_stopping) {
      ::close(fd);
      return;
    }
    auto connection = std::make_shared<Connection>();
    connection->fd = fd;
    connection->thread = std::thread([this, connection] {
      try {
        m_serve(connection->fd);
      } catch (const std::exception& error) {
        ServiceLog("%s: connection closed: %s", m_name.c_str(), error.what());
      }
      // The descriptor goes back as the connection ends, so that whichever server takes the
      // next connection finds it free; under the lock, so that Stop never shuts down a number
      // taken again since. The peer sees the end only once the descriptor is free.
      const std::lock_guard lock(m_mutex);
      ::close(connection->fd);
      connection->fd = -1;
      connection->done = true;
    });
    m_connections.push_back(std::move(connection));
  }
}

void StreamListener::Reap(bool all) {
  std::vector<std::shared_ptr<Connection>> ended;
  {
    const std::lock_guard lock(m_mutex);
    for (auto it = m_connections.begin(); it != m_connections.end();) {
      if (all || (*it)->done) {
        if (!(*it)->done) ::shutdown((*it)->fd, SHUT_RDWR);
        ended.push_back(std::move(*it));
        it = m_connections.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (const auto& connection : ended) {
    if (connection->thread.joinable()) connection->thread.join();
  }
}

void StreamListener::Stop() {
  if (m_thread.joinable()) {
    {
      const std::lock_guard lock(m_mutex);
      m_stopping = true;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(m_wakeFd, &one, sizeof one);
    m_thread.join();
  }
  Reap(true);
  for (int* fd : {&m_listenFd, &m_wakeFd}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}
