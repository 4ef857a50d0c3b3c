/*
 * Guards one socket for several sending threads: Send goes through SendPieces, whose lock Reset
 * also takes, while Shutdown marks the connection shut without that lock.
 */
#include "RemoteConnection.h"

#include <sys/socket.h>

#include "RemoteSockets.h"

RemoteConnection::~RemoteConnection() {
  Reset();
}

void RemoteConnection::Reset(int fd) {
  std::lock_guard lock(m_sendLock);
  int old = m_fd.exchange(fd);
  RemoteSockets::CloseSocket(old);
  m_shut = false;
}

bool RemoteConnection::Send(std::span<const std::uint8_t> bytes) {
  return SendPieces({bytes});
}

bool RemoteConnection::SendPieces(std::initializer_list<std::span<const std::uint8_t>> pieces) {
  std::lock_guard lock(m_sendLock);
  if (m_fd < 0 || m_shut) return false;
  // A failure here can leave part of the unit sent, so the stream no longer stands at a message
  // boundary.
  for (const auto& piece : pieces)
    if (!RemoteSockets::SendAll(m_fd, piece.data(), piece.size())) return false;
  return true;
}

void RemoteConnection::Shutdown() {
  // Not under the send lock: a sender blocked in a full socket is woken by this.
  m_shut = true;
  if (const int fd = m_fd.load(); fd >= 0) ::shutdown(fd, SHUT_RDWR);
}
