#pragma once
// A listening socket for one direct connection of a session: bound to the advertised address
// at a free port, it accepts exactly one connection on a thread of its own, hands it to the
// callback (Nagle delay and lingering off) and closes the listening socket at once. Stop wakes the
// accept thread through a pipe in its poll set and joins it.

#include <cstdint>
#include <functional>
#include <thread>

class TcpListener {
 public:
  // Takes the accepted socket; called on the accept thread.
  using Accepted = std::function<void(int fd)>;

  TcpListener() = default;
  ~TcpListener();
  TcpListener(const TcpListener&) = delete;
  TcpListener& operator=(const TcpListener&) = delete;

  // Closes a socket held before and binds a new one to address (host order) at port 0. False
  // on any failure (then no socket is held).
  bool Bind(std::uint32_t address);
  // Starts listening and the accept thread; binds first to the address when nothing is bound.
  // True when the accept thread runs (also when it ran already).
  bool Listen(Accepted accepted);
  void Stop();
  bool Accepting() const { return m_thread.joinable(); }
  std::uint16_t Port() const { return m_port; }
  std::uint32_t Address() const { return m_address; }
  int Fd() const { return m_fd; }

 private:
  void AcceptOne();
  void CloseAll();

  int m_fd = -1;
  int m_wake[2] = {-1, -1};
  std::uint16_t m_port = 0;
  std::uint32_t m_address = 0;
  Accepted m_accepted;
  std::thread m_thread;
};
