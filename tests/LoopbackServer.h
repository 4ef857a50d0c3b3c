#pragma once
// A TCP listener on a loopback port of its own, for tests that play a server: a thread of its
// own accepts the connections one after the other and hands each to the serving function, then
// closes it. It stops after the number of connections given (0: when the object goes).
//
// The serving function runs on that thread and must not outlive what it uses: an object that
// holds a LoopbackServer beside the data its function fills declares the server last, so that
// the thread has ended before the data go.

#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <thread>

class LoopbackServer {
 public:
  using Serve = std::function<void(int connection)>;

  explicit LoopbackServer(Serve serve, int connections = 0);
  // Stops accepting and waits for the thread.
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::uint16_t Port() const { return ntohs(m_address.sin_port); }
  const sockaddr_in& Address() const { return m_address; }
  // Waits until the thread has served its connections (or, with no number given, until the
  // listener is closed), so that what the serving function recorded can be read.
  void Join();

 private:
  void Run(const Serve& serve, int connections) const;

  int m_listen = -1;
  sockaddr_in m_address{};
  std::thread m_thread;
};
