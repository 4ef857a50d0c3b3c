// Taking connections when the process has no descriptor left: the waiting peers are closed at
// once while a reserve descriptor can be given up, the listener rests (on the caller's clock)
// when even that is not possible, and connections are served again once descriptors are free.
//
// Each scenario runs in a fresh process of its own (the death-test child starts the binary
// anew) with a small descriptor limit, so that filling the descriptor table touches nothing else.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AcceptGate.h"

namespace {

// The checks of a scenario that runs in a child process: each failure is written to standard
// error, and the child ends with 1 when any failed.
class ChildChecks {
 public:
  void Check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "failed: %s\n", what);
    m_failed = true;
  }
  [[noreturn]] void Exit() const { std::exit(m_failed ? 1 : 0); }

 private:
  bool m_failed = false;
};

// The highest descriptor the process holds.
int HighestDescriptor() {
  int highest = 2;
  DIR* folder = opendir("/proc/self/fd");
  if (folder == nullptr) return 1024;
  while (const dirent* entry = readdir(folder))
    if (entry->d_name[0] != '.') highest = std::max(highest, std::atoi(entry->d_name));
  closedir(folder);
  return highest;
}

// The process may hold this many descriptors beyond those it holds now.
bool LimitDescriptorsTo(int more) {
  const rlim_t cap = rlim_t(HighestDescriptor() + 1 + more);
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  limit.rlim_cur = cap;
  return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

// Descriptors that fill the table up to the limit, given back one by one or with the object.
class Fillers {
 public:
  // Opens until no descriptor is left; false when the limit did not stop it.
  bool FillAll() {
    for (int n = 0; n < 4096; ++n) {
      const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      if (fd < 0) return errno == EMFILE;
      m_fds.push_back(fd);
    }
    return false;
  }
  // Frees the lowest descriptor held.
  void FreeLowest() {
    const auto lowest = std::min_element(m_fds.begin(), m_fds.end());
    if (lowest == m_fds.end()) return;
    ::close(*lowest);
    m_fds.erase(lowest);
  }
  ~Fillers() {
    for (const int fd : m_fds)
      ::close(fd);
  }

 private:
  std::vector<int> m_fds;
};

// A non-blocking loopback listener on a port of its own.
class Listener {
 public:
  Listener() {
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_fd, 16) != 0 ||
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return;
    }
    m_port = ntohs(address.sin_port);
  }
  ~Listener() { ::close(m_fd); }
  int Fd() const { return m_fd; }
  std::uint16_t Port() const { return m_port; }

 private:
  int m_fd = -1;
  std::uint16_t m_port = 0;
};

// A client socket made while descriptors are free and connected later (connecting takes none).
class Client {
 public:
  Client() : m_fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
  ~Client() { ::close(m_fd); }
  bool Connect(std::uint16_t port) const {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  // Whether the server ended the connection; waits for the end up to the time given.
  bool Ended(int timeoutMs) const {
    pollfd p{m_fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    char byte = 0;
    return recv(m_fd, &byte, 1, MSG_DONTWAIT) <= 0;
  }

 private:
  int m_fd;
};

constexpr std::int64_t kNow = 5000;

// With the table full and the reserve held, every waiting peer is taken and closed at once
// (none is left in the backlog for the loop to poll again), the listener is not rested, and
// once a descriptor is free the next connection is served.
void PeersAreClosedAtOnceWhileTheReserveLasts() {
  ChildChecks checks;
  Listener listener;
  Client clients[4];
  checks.Check(listener.Port() != 0, "the listener is up");
  checks.Check(LimitDescriptorsTo(AcceptGate::kHeadroom + 8), "the limit is set");
  AcceptGate gate("test");
  {
    Fillers fillers;
    checks.Check(fillers.FillAll(), "the table fills up");
    for (int n = 0; n < 3; ++n)
      checks.Check(clients[n].Connect(listener.Port()), "a peer connects");
    sockaddr_in peer{};
    checks.Check(gate.Accept(listener.Fd(), &peer, kNow) < 0, "no connection is handed out");
    checks.Check(gate.Refused() == 3, "the three waiting peers are refused");
    checks.Check(gate.Listening(kNow), "the listener does not rest");
    checks.Check(!gate.RestsUntil(kNow).has_value(), "no rest is due");
    for (int n = 0; n < 3; ++n)
      checks.Check(clients[n].Ended(5000), "a refused peer sees the end");
    fillers.FreeLowest();
    checks.Check(clients[3].Connect(listener.Port()), "the next peer connects");
    const int fd = gate.Accept(listener.Fd(), &peer, kNow);
    checks.Check(fd >= 0, "a free descriptor serves the next peer");
    checks.Check(!clients[3].Ended(0), "the served peer stays connected");
    if (fd >= 0) ::close(fd);
  }
  checks.Exit();
}

// A gate made when no descriptor is left has no reserve: a failing accept rests the listener
// for kRestMs on the caller's clock, the peer waits in the backlog meanwhile, and it is served
// once the rest is over and a descriptor is free.
void WithoutAReserveTheListenerRests() {
  ChildChecks checks;
  Listener listener;
  Client client;
  checks.Check(listener.Port() != 0, "the listener is up");
  checks.Check(LimitDescriptorsTo(AcceptGate::kHeadroom + 8), "the limit is set");
  {
    Fillers fillers;
    checks.Check(fillers.FillAll(), "the table fills up");
    AcceptGate gate("test");
    checks.Check(client.Connect(listener.Port()), "a peer connects");
    sockaddr_in peer{};
    checks.Check(gate.Accept(listener.Fd(), &peer, kNow) < 0, "no connection is handed out");
    checks.Check(!gate.Listening(kNow), "the listener rests at once");
    checks.Check(!gate.Listening(kNow + AcceptGate::kRestMs - 1), "it rests to the end");
    checks.Check(gate.RestsUntil(kNow) == kNow + AcceptGate::kRestMs, "the rest's end is told");
    checks.Check(gate.Listening(kNow + AcceptGate::kRestMs), "it listens after the rest");
    checks.Check(gate.Refused() == 0, "the peer is not refused");
    checks.Check(!client.Ended(0), "the peer waits");
    fillers.FreeLowest();
    const int fd = gate.Accept(listener.Fd(), &peer, kNow + AcceptGate::kRestMs);
    checks.Check(fd >= 0, "the waiting peer is served after the rest");
    if (fd >= 0) ::close(fd);
  }
  checks.Exit();
}

TEST(AcceptGateTest, OutOfDescriptorsTheGateClosesPeersOrRestsAndServesAgainOnceFree) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    void (*scenario)();
  };
  const Case cases[] = {{"with a reserve", PeersAreClosedAtOnceWhileTheReserveLasts},
                        {"without a reserve", WithoutAReserveTheListenerRests}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(c.scenario(), ::testing::ExitedWithCode(0), "");
  }
}

}  // namespace
