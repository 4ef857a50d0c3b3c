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
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "AvatarTable.h"
#include "Directory.h"
#include "NumberText.h"
#include "ServiceLog.h"

namespace {

constexpr std::size_t kMaxLine = 1023;
// While this much output waits for a connection, its further requests wait unread.
constexpr std::size_t kMaxPendingOutput = 1 << 20;

struct Connection {
  std::string input;
  std::string output;
  std::optional<Account> account;
  bool closing = false;
};

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t start = line.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    const std::size_t end = std::min(line.find(' ', start), line.size());
    words.push_back(line.substr(start, end - start));
    at = end;
  }
  return words;
}

std::string DomainOf(const std::string& account) {
  const auto at = account.rfind('@');
  return at == std::string::npos ? std::string() : account.substr(at + 1);
}

}  // namespace

struct AvatarServer::State {
  std::unique_ptr<Directory> directory;
  int listenFd = -1;
  int wakeFd = -1;
  std::map<int, Connection> connections;  // by socket

  void Answer(Connection& connection, std::string_view line);
  void Accept();
  void Read(int fd, Connection& connection);
  // Answers the complete lines of the input while the output is below its bound.
  void AnswerLines(Connection& connection);
};

AvatarServer::AvatarServer(const std::string& directoryPath) : m_state(std::make_unique<State>()) {
  m_state->directory = Directory::Open(directoryPath, "");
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
  if (::bind(state.listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(state.listenFd, 16) != 0 ||
      ::getsockname(state.listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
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
  if (m_thread.joinable()) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(state.wakeFd, &one, sizeof one);
    m_thread.join();
  }
  for (const auto& [fd, connection] : state.connections)
    ::close(fd);
  state.connections.clear();
  for (int* fd : {&state.listenFd, &state.wakeFd}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

void AvatarServer::State::Answer(Connection& connection, std::string_view line) {
  const auto words = Words(line);
  auto reply = [&connection](std::string_view text) {
    connection.output.append(text);
    connection.output.append("\r\n");
  };
  if (!connection.account) {
    if (words.size() == 3 && words[0] == "sevo_login") {
      auto account = directory->FindAccount(words[1]);
      if (account && !account->disabled && Directory::VerifyCredential(*account, words[2])) {
        connection.account = std::move(account);
        reply("* login success");
        return;
      }
    }
    reply("* login failed");
    connection.closing = true;
    return;
  }
  if (words.size() >= 3 && words.size() <= 4 && words[0] == "avatar" && words[1] == "search") {
    const auto since = ParseNumber<std::uint32_t>(words.back());
    if (since) {
      const std::string domain =
          words.size() == 4 ? std::string(words[2]) : DomainOf(connection.account->account);
      reply("*avatar list");
      for (const AvatarChange& change : ChangedAvatars(directory->Database(), domain, *since)) {
        std::ostringstream entry;
        entry << "* id:" << change.userId << " time:" << change.time;
        reply(entry.str());
      }
      reply("*ok avatar search done");
      return;
    }
  }
  if (words.size() == 3 && words[0] == "avatar" && (words[1] == "get" || words[1] == "getbig")) {
    if (const auto id = ParseNumber<std::uint32_t>(words[2])) {
      const auto picture = LoadAvatar(directory->Database(), *id, words[1] == "getbig" ? 1 : 0);
      const std::size_t size = picture ? picture->size() : 0;
      reply("* avatar get " + std::to_string(size));
      if (picture) connection.output.append(picture->begin(), picture->end());
      reply("* avatar get ok");
      return;
    }
  }
  reply("* unknown command");
}

void AvatarServer::State::Accept() {
  for (;;) {
    const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    Connection& connection = connections[fd];
    connection.output = "connect success\r\n";
  }
}

void AvatarServer::State::Read(int fd, Connection& connection) {
  char buffer[4096];
  const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
  if (got <= 0) {
    // The client went away: nothing more can reach it.
    connection.closing = true;
    connection.output.clear();
    return;
  }
  connection.input.append(buffer, static_cast<std::size_t>(got));
  AnswerLines(connection);
}

void AvatarServer::State::AnswerLines(Connection& connection) {
  while (!connection.closing && connection.output.size() < kMaxPendingOutput) {
    const auto end = connection.input.find('\n');
    if (end == std::string::npos) {
      if (connection.input.size() > kMaxLine) connection.closing = true;
      return;
    }
    std::string line = connection.input.substr(0, end);
    connection.input.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kMaxLine) {
      connection.closing = true;
      return;
    }
    try {
      Answer(connection, line);
    } catch (const std::exception& error) {
      ServiceLog("avatar: %s", error.what());
      connection.closing = true;
    }
  }
}

void AvatarServer::Serve() {
  State& state = *m_state;
  for (;;) {
    std::vector<pollfd> fds{{state.wakeFd, POLLIN, 0}, {state.listenFd, POLLIN, 0}};
    for (const auto& [fd, connection] : state.connections) {
      const bool reading = connection.output.size() < kMaxPendingOutput;
      fds.push_back(
          {fd,
           static_cast<short>((reading ? POLLIN : 0) | (connection.output.empty() ? 0 : POLLOUT)),
           0});
    }
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      ServiceLog("avatar: poll failed: %s", std::strerror(errno));
      return;
    }
    if (fds[0].revents) return;
    if (fds[1].revents) state.Accept();
    for (std::size_t i = 2; i < fds.size(); ++i) {
      const auto found = state.connections.find(fds[i].fd);
      if (found == state.connections.end()) continue;
      Connection& connection = found->second;
      if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) state.Read(fds[i].fd, connection);
      if (!connection.output.empty()) {
        const ssize_t sent =
            ::send(fds[i].fd, connection.output.data(), connection.output.size(), MSG_NOSIGNAL);
        if (sent > 0) {
          connection.output.erase(0, static_cast<std::size_t>(sent));
          state.AnswerLines(connection);
        } else if (errno != EAGAIN && errno != EINTR) {
          connection.closing = true;
          connection.output.clear();
        }
      }
      if (connection.closing && connection.output.empty()) {
        ::close(fds[i].fd);
        state.connections.erase(found);
      }
    }
  }
}
