#pragma once
// A TCP listener on 127.0.0.1 for the file servers: every accepted connection is served by a
// thread of its own with blocking reads and writes, so that file data streams without waiting
// on other connections. Connections are taken through an AcceptGate, which keeps descriptors
// for the rest of the service and rests the listener when none is left. Stop wakes the
// listener, shuts every connection down and joins every thread.

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "AcceptGate.h"

class StreamListener {
 public:
  // Serves one connection on its thread; the listener closes the socket afterwards.
  using Serve = std::function<void(int fd)>;

  StreamListener(std::string name, Serve serve);
  ~StreamListener();
  StreamListener(const StreamListener&) = delete;
  StreamListener& operator=(const StreamListener&) = delete;

  // Listens on port (0: any free port) and starts accepting: the port bound. Throws
  // std::runtime_error.
  std::uint16_t Start(std::uint16_t port);
  void Stop();

 private:
  // fd and done are guarded by m_mutex: the connection's thread closes its socket when it ends.
  struct Connection {
    int fd = -1;
    std::thread thread;
    bool done = false;
  };
  void Accept();
  // Joins the threads of the connections that have ended (all: of every one, shut down first).
  void Reap(bool all);

  std::string m_name;
  Serve m_serve;
  AcceptGate m_gate{m_name};
  int m_listenFd = -1;
  int m_wakeFd = -1;
  std::thread m_thread;
  std::mutex m_mutex;
  std::list<std::shared_ptr<Connection>> m_connections;
  bool m_stopping = false;
};
