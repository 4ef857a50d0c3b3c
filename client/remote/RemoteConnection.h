#pragma once
// One connection of a session: its socket and the one lock every sender on it takes, so that
// messages sent from several threads never interleave. Shutdown wakes a thread blocked in a
// read or a send on it; the socket is closed only by Reset or the destructor, once no thread
// uses it any more.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>

class RemoteConnection {
 public:
  RemoteConnection() = default;
  ~RemoteConnection();
  RemoteConnection(const RemoteConnection&) = delete;
  RemoteConnection& operator=(const RemoteConnection&) = delete;

  // Takes fd (closing a socket held before).
  void Reset(int fd = -1);
  int Fd() const { return m_fd; }
  bool Open() const { return m_fd >= 0 && !m_shut; }
  // Sends the bytes whole under the connection's lock; false when closed or the send failed.
  bool Send(std::span<const std::uint8_t> bytes);
  // Sends several pieces as one unit under the lock (a frame message and its tile).
  bool SendPieces(std::initializer_list<std::span<const std::uint8_t>> pieces);
  void Shutdown();

 private:
  std::mutex m_sendLock;
  std::atomic<int> m_fd{-1};
  std::atomic<bool> m_shut{false};
};
