/*
 * Cancel sets the flag before locking and Attach tests it under the lock, so either order stops
 * the socket.
 */
#include "TransferCancel.h"

#include "SocketEx.h"

void TransferCancel::Cancel() {
  m_set = true;
  const std::lock_guard lock(m_mutex);
  if (m_socket != nullptr) m_socket->Stop();
}

void TransferCancel::Attach(CSocketEx* socket) {
  const std::lock_guard lock(m_mutex);
  m_socket = socket;
  if (m_socket != nullptr && m_set) m_socket->Stop();
}
