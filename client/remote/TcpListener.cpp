/*
 * Waits for one incoming TCP connection on a thread and hands it on. Bind must come first, since
 * it makes both the socket and the wake pipe; Listen then starts the thread, which closes the
 * listening socket before it runs the callback. After Stop the socket is gone, so another round
 * needs Bind again.
 */
#include "TcpListener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>

#include "Log.h"
#include "RemoteSockets.h"

TcpListener::~TcpListener() {
  Stop();
  CloseAll();
}

void TcpListener::CloseAll() {
  RemoteSockets::CloseSocket(m_fd);
  RemoteSockets::CloseSocket(m_wake[0]);
  RemoteSockets::CloseSocket(m_wake[1]);
}

bool TcpListener::Bind(std::uint32_t address) {
  Stop();
  CloseAll();
  m_fd = RemoteSockets::CreateSocket();
  if (m_fd < 0) return false;
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(address);
  // Port 0 lets the system choose; LocalPort then reads the choice back.
  at.sin_port = 0;
  const std::optional<std::uint16_t> port =
      ::bind(m_fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0
          ? RemoteSockets::LocalPort(m_fd)
          : std::nullopt;
  if (!port || ::pipe2(m_wake, O_CLOEXEC) != 0) {
    LogError(__FILE__, __LINE__, u"bind listener error, errno=%d\r\n", errno);
    CloseAll();
    return false;
  }
  m_port = *port;
  m_address = address;
  return true;
}

bool TcpListener::Listen(Accepted accepted) {
  // The thread stays joinable after it has accepted and finished, so until Stop joins it this
  // returns true without taking the new callback.
  if (m_thread.joinable()) return true;
  if (m_fd < 0) return false;
  m_accepted = std::move(accepted);
  if (::listen(m_fd, SOMAXCONN) != 0) {
    LogError(__FILE__, __LINE__, u"listen error, errno=%d\r\n", errno);
    RemoteSockets::CloseSocket(m_fd);
    return false;
  }
  m_thread = std::thread([this] { AcceptOne(); });
  return true;
}

// Must not be called from the callback, which runs on the very thread joined here.
void TcpListener::Stop() {
  if (!m_thread.joinable()) return;
  const char wake = 1;
  if (::write(m_wake[1], &wake, 1) < 0)
    LogError(__FILE__, __LINE__, u"listener wake error, errno=%d\r\n", errno);
  m_thread.join();
  // The one connection is given up: nobody reaches the port any more.
  RemoteSockets::CloseSocket(m_fd);
}

void TcpListener::AcceptOne() {
  pollfd entries[2] = {{m_fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
  for (;;) {
    const int ready = ::poll(entries, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    // The wake pipe is tested first, so a stop wins over a connection that arrived in the same
    // poll.
    if (ready < 0 || entries[1].revents) return;
    if (entries[0].revents) break;
  }
  const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) {
    LogError(__FILE__, __LINE__, u"accept error, errno=%d\r\n", errno);
    return;
  }
  RemoteSockets::SetNoDelay(fd);
  RemoteSockets::SetNoLinger(fd);
  // Nobody else may reach the port once its one connection came in.
  RemoteSockets::CloseSocket(m_fd);
  m_accepted(fd);
}
