/*
 * Serves all connections from one thread built around poll. Start opens the listener and launches
 * Serve, which accepts, reads, sends and closes; Stop wakes it through an eventfd and joins it. An
 * AvatarConversation per socket turns what arrived into output, and the loop moves the bytes. No
 * lock protects State: the serving thread has the connection maps to itself while it runs, and
 * Stop clears them only after the join.
 */
#include "AvatarServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "AcceptGate.h"
#include "AvatarConversation.h"
#include "AvatarTable.h"
#include "Directory.h"
#include "MonotonicClock.h"
#include "ServiceLog.h"

// Both maps hold the same sockets: Accept adds to the two together and Close removes from the two
// together.
struct AvatarServer::State {
  std::unique_ptr<Directory> directory;
  std::int64_t idleTimeoutMs = 0;
  int listenFd = -1;
  int wakeFd = -1;
  AcceptGate gate{"avatar"};
  std::map<int, AvatarConversation> connections;  // by socket
  std::map<int, std::int64_t> heard;  // by socket: when it was accepted or last sent something

  void Accept(std::int64_t now);
  void Read(int fd, AvatarConversation& connection, std::int64_t now);
  void Close(int fd);
  // The poll time-out up to the next idle connection or the listener's rest.
  int Timeout(std::int64_t now) const;
};

AvatarServer::AvatarServer(const std::string& directoryPath, std::int64_t idleTimeoutMs)
    : m_state(std::make_unique<State>()) {
  m_state->idleTimeoutMs = idleTimeoutMs;
  m_state->directory = Directory::Open(directoryPath, "");
  // Waits up to two seconds for a lock held by another connection to the file instead of failing
  // at once; set before the table is created, which may need it.
  sqlite3_busy_timeout(m_state->directory->Database(), 2000);
  CreateAvatarTable(m_state->directory->Database());
}

AvatarServer::~AvatarServer() {
  Stop();
}

std::uint16_t AvatarServer::Start(std::uint16_t port) {
  State& state = *m_state;
  state.listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (state.listenFd < 0) throw std::runtime_error("avatar server: no socket");
  const int reuse = 1;
  ::setsockopt(state.listenFd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  socklen_t length = sizeof address;
  // getsockname replaces the requested port with the one bound, which is how port 0 yields a
  // usable return value.
  if (::bind(state.listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(state.listenFd, 16) != 0 ||
      ::getsockname(state.listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    // Taken before close, which may change errno.
    const std::string reason = std::strerror(errno);
    ::close(state.listenFd);
    state.listenFd = -1;
    throw std::runtime_error("avatar server: cannot listen: " + reason);
  }
  state.wakeFd = ::eventfd(0, EFD_CLOEXEC);
  m_thread = std::thread([this] { Serve(); });
  return ntohs(address.sin_port);
}

void AvatarServer::Stop() {
  State& state = *m_state;
  // False when the thread never started or was already joined, so a second call finds nothing left
  // to do.
  if (m_thread.joinable()) {
    const std::uint64_t one = 1;
    // The write makes the eventfd readable, which ends even a poll without a time limit.
    [[maybe_unused]] const auto written = ::write(state.wakeFd, &one, sizeof one);
    m_thread.join();
  }
  for (const auto& [fd, connection] : state.connections)
    ::close(fd);
  state.connections.clear();
  state.heard.clear();
  for (int* fd : {&state.listenFd, &state.wakeFd}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

void AvatarServer::State::Accept(std::int64_t now) {
  for (;;) {
    sockaddr_in peer{};
    const int fd = gate.Accept(listenFd, &peer, now);
    if (fd < 0) return;
    connections.try_emplace(fd, *directory);
    // Counting from the accept lets a client that never sends anything run into the idle limit as
    // well.
    heard[fd] = now;
  }
}

void AvatarServer::State::Read(int fd, AvatarConversation& connection, std::int64_t now) {
  char buffer[4096];
  // At most 4096 bytes per round; poll reports the socket again while more is waiting.
  const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
  if (got <= 0) {
    // The client went away: nothing more can reach it.
    connection.closing = true;
    // Serve closes a connection only when its output is empty, so clearing it lets that happen in
    // the same round.
    connection.output.clear();
    return;
  }
  // Only received bytes count as activity; sending a picture does not extend the time.
  heard[fd] = now;
  connection.Receive(std::string_view(buffer, static_cast<std::size_t>(got)));
}

void AvatarServer::State::Close(int fd) {
  ::close(fd);
  // This destroys the conversation, so a reference to it must not be used after Close.
  connections.erase(fd);
  heard.erase(fd);
}

int AvatarServer::State::Timeout(std::int64_t now) const {
  std::optional<std::int64_t> deadline = gate.RestsUntil(now);
  for (const auto& [fd, time] : heard) {
    if (!deadline || time + idleTimeoutMs < *deadline) deadline = time + idleTimeoutMs;
  }
  if (!deadline) return -1;
  // Heard at 1000 with a limit of 180000, a connection is due at 181000: at 171000 the wait is
  // 10000 ms, at 1000 it is cut to 60000 and worked out again next round. A deadline already past
  // gives 0.
  return static_cast<int>(std::clamp<std::int64_t>(*deadline - now, 0, 60000));
}

void AvatarServer::Serve() {
  State& state = *m_state;
  for (;;) {
    const std::int64_t polled = MonotonicMs();
    // A resting listener is left out (poll ignores a negative descriptor).
    std::vector<pollfd> fds{{state.wakeFd, POLLIN, 0},
                            {state.gate.Listening(polled) ? state.listenFd : -1, POLLIN, 0}};
    for (const auto& [fd, connection] : state.connections) {
      // With its output full a connection is not polled for input, so a client that does not read
      // its answers cannot pile up more.
      const bool reading = connection.output.size() < AvatarConversation::kMaxPendingOutput;
      fds.push_back(
          {fd,
           static_cast<short>((reading ? POLLIN : 0) | (connection.output.empty() ? 0 : POLLOUT)),
           0});
    }
    if (::poll(fds.data(), fds.size(), state.Timeout(polled)) < 0) {
      if (errno == EINTR) continue;
      ServiceLog("avatar: poll failed: %s", std::strerror(errno));
      return;
    }
    if (fds[0].revents) return;
    // Read again because the poll may have waited for up to a minute.
    const std::int64_t now = MonotonicMs();
    if (fds[1].revents) state.Accept(now);
    for (std::size_t i = 2; i < fds.size(); ++i) {
      const auto found = state.connections.find(fds[i].fd);
      if (found == state.connections.end()) continue;
      AvatarConversation& connection = found->second;
      // Reading comes before sending, so answers to lines that just arrived can leave in the same
      // round. A hang-up or error also goes to recv, which reports it.
      if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) state.Read(fds[i].fd, connection, now);
      if (!connection.output.empty()) {
        const ssize_t sent =
            ::send(fds[i].fd, connection.output.data(), connection.output.size(), MSG_NOSIGNAL);
        if (sent > 0) {
          connection.output.erase(0, static_cast<std::size_t>(sent));
          // The room gained may admit lines held back earlier; without this call they would wait
          // until the client sent something more.
          connection.AnswerLines();
        } else if (errno != EAGAIN && errno != EINTR) {
          connection.closing = true;
          connection.output.clear();
        }
      }
      // The wait for empty output lets "* login failed" go out before the socket closes.
      if (connection.closing && connection.output.empty()) state.Close(fds[i].fd);
    }
    // Collected first, because Close erases from the map that this loop walks.
    std::vector<int> idle;
    for (const auto& [fd, time] : state.heard) {
      if (now - time >= state.idleTimeoutMs) idle.push_back(fd);
    }
    for (int fd : idle) {
      ServiceLog("avatar: connection closed: nothing received for %lld ms",
                 static_cast<long long>(state.idleTimeoutMs));
      state.Close(fd);
    }
  }
}
