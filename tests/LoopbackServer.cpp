/*
 * Binds a loopback socket in the constructor and serves its connections one at a time on a single
 * thread, until the count is reached or the listener is shut down.
 */
#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

LoopbackServer::LoopbackServer(Serve serve, int connections) {
  m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  m_address.sin_family = AF_INET;
  m_address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is still 0 here, so the system picks a free one and getsockname below writes it back
  // into m_address.
  socklen_t length = sizeof m_address;
  ::bind(m_listen, reinterpret_cast<const sockaddr*>(&m_address), sizeof m_address);
  ::listen(m_listen, 4);
  ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&m_address), &length);
  m_thread = std::thread([this, serve = std::move(serve), connections] { Run(serve, connections); });
}

LoopbackServer::~LoopbackServer() {
  // A blocked accept returns once the listener is shut down.
  ::shutdown(m_listen, SHUT_RDWR);
  // The descriptor is closed only after the thread has ended, since Run still uses it.
  Join();
  ::close(m_listen);
}

void LoopbackServer::Join() {
  if (m_thread.joinable()) m_thread.join();
}

void LoopbackServer::Run(const Serve& serve, int connections) const {
  for (int served = 0; connections == 0 || served < connections; ++served) {
    const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    serve(fd);
    ::close(fd);
  }
}
