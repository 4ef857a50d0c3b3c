/*
 * Serves HTTP on the loopback address from one thread that polls a wake-up pipe, the listener and
 * the open connections. Start opens the sockets and launches Serve; Stop writes to the pipe, joins
 * the thread and only then closes the descriptors. For each connection Read gathers input until
 * ParseRequest finds a whole request, Respond turns it into the answer text through the handler,
 * and Write sends that, over several rounds when the socket is full. The connections are local to
 * Serve and need no lock, but a slow handler holds up all the others.
 */
#include "HttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

#include "MonotonicClock.h"
#include "ServiceLog.h"

namespace {

const char* StatusText(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    // This also covers the 500 that Respond sends when the handler throws.
    default:
      return "Error";
  }
}

std::string Lower(std::string text) {
  for (char& ch : text)
    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return text;
}

std::string Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

// Resetting to -1 makes a second call do nothing, which lets Stop run again from the destructor.
void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

HttpServer::HttpServer(Handler handler, int requestTimeoutMs)
    : m_handler(std::move(handler)), m_requestTimeoutMs(requestTimeoutMs) {}

HttpServer::~HttpServer() {
  Stop();
}

std::uint16_t HttpServer::Start(std::uint16_t port) {
  if (pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::runtime_error(std::string("http: pipe: ") + std::strerror(errno));
  }
  m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  const int on = 1;
  setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (m_listen < 0 ||
      bind(m_listen, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(m_listen, 64) != 0) {
    // The text is taken before the closes, which may change errno.
    const std::string reason = std::strerror(errno);
    CloseFd(m_listen);
    CloseFd(m_wake[0]);
    CloseFd(m_wake[1]);
    throw std::runtime_error("cannot bind the http port " + std::to_string(port) + ": " + reason);
  }
  // With port 0 the system picks the port, so the real one is read back from the socket.
  socklen_t length = sizeof address;
  getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
  m_thread = std::thread(&HttpServer::Serve, this);
  return ntohs(address.sin_port);
}

void HttpServer::Stop() {
  // Not joinable before Start or after an earlier Stop, so there is no thread to wake then.
  if (m_thread.joinable()) {
    const char one = 1;
    if (write(m_wake[1], &one, 1) < 0) ServiceLog("http: wake-up failed");
    m_thread.join();
  }
  CloseFd(m_listen);
  CloseFd(m_wake[0]);
  CloseFd(m_wake[1]);
}

// An empty output means the request is still arriving; Serve chooses between reading and writing,
// and applies the deadline, by that.
struct HttpServer::Connection {
  std::chrono::steady_clock::time_point deadline;
  std::string input;
  std::string output;  // the answer, once the request is whole
  std::size_t sent = 0;
};

void HttpServer::Serve() {
  std::map<int, Connection> connections;  // by socket
  // The map holds plain descriptors that nothing else closes, so both ways out of the loop must
  // call this.
  const auto closeAll = [&connections] {
    for (const auto& [fd, connection] : connections)
      close(fd);
  };
  for (;;) {
    // The listener is not polled while the connections are at their most or it rests.
    const std::int64_t polled = MonotonicMs();
    // A listener that is not wanted stays in the list with no events, so that the connections
    // start at index 2 in every round.
    const bool listening = connections.size() < kMaxConnections && m_gate.Listening(polled);
    std::vector<pollfd> fds{{m_wake[0], POLLIN, 0},
                            {m_listen, static_cast<short>(listening ? POLLIN : 0), 0}};
    // The earliest moment at which something is due without any socket event: the end of the
    // listener's rest or a request deadline.
    auto next = std::chrono::steady_clock::time_point::max();
    if (const std::optional<std::int64_t> rest = m_gate.RestsUntil(polled))
      next = std::chrono::steady_clock::now() + std::chrono::milliseconds(*rest - polled);
    for (const auto& [fd, connection] : connections) {
      fds.push_back({fd, static_cast<short>(connection.output.empty() ? POLLIN : POLLOUT), 0});
      if (connection.output.empty()) next = std::min(next, connection.deadline);
    }
    int timeout = -1;
    if (next != std::chrono::steady_clock::time_point::max()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          next - std::chrono::steady_clock::now());
      // The cast cuts off part of a millisecond, so one is added: with 0.4 ms left, poll waits 1
      // ms instead of spinning on 0. A moment already past gives 0, as a negative value would wait
      // forever.
      timeout = static_cast<int>(std::max<std::int64_t>(left.count() + 1, 0));
    }
    if (poll(fds.data(), fds.size(), timeout) < 0) {
      if (errno == EINTR) continue;
      ServiceLog("http: poll failed: %s", std::strerror(errno));
      closeAll();
      return;
    }
    // The byte in the pipe is never read; its arrival alone ends the thread.
    if (fds[0].revents != 0) {
      closeAll();
      return;
    }
    if (fds[1].revents != 0) {
      sockaddr_in peer{};
      const int fd = m_gate.Accept(m_listen, &peer, MonotonicMs());
      if (fd >= 0) {
        // The new connection is not in fds yet and is first polled in the next round.
        connections[fd].deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(m_requestTimeoutMs);
      }
    }
    const auto now = std::chrono::steady_clock::now();
    for (std::size_t i = 2; i < fds.size(); ++i) {
      // The lookup cannot fail: fds was filled from this map, and an entry is erased only in its
      // own turn.
      Connection& connection = connections.at(fds[i].fd);
      bool open = true;
      if (fds[i].revents & POLLOUT) {
        open = Write(fds[i].fd, connection);
      } else if (fds[i].revents != 0) {
        // A hang-up or error without POLLOUT also comes here, and recv then reports it. An answer
        // made by Read is sent at once; without one, Write leaves the connection open.
        open = Read(fds[i].fd, connection) && Write(fds[i].fd, connection);
      } else if (connection.output.empty() && now >= connection.deadline) {
        open = false;  // the request did not arrive in time
      }
      if (!open) {
        close(fds[i].fd);
        connections.erase(fds[i].fd);
      }
    }
  }
}

// Takes at most one buffer per call; poll reports the socket again while more is waiting. The
// gathered input is parsed from its start each time.
bool HttpServer::Read(int fd, Connection& connection) {
  char buffer[8192];
  const ssize_t got = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
  if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
  if (got == 0) return false;
  connection.input.append(buffer, static_cast<std::size_t>(got));
  HttpRequest request;
  switch (ParseRequest(connection.input, request)) {
    case Parse::kNeedMore:
      return true;
    case Parse::kBad:
      // A malformed or oversized request is dropped without an answer.
      return false;
    case Parse::kComplete:
      break;
  }
  connection.output = Respond(request);
  connection.input.clear();
  return true;
}

bool HttpServer::Write(int fd, Connection& connection) {
  while (connection.sent < connection.output.size()) {
    // Without MSG_NOSIGNAL, a client that has gone away would raise SIGPIPE and could end the
    // whole process.
    const ssize_t n = send(fd, connection.output.data() + connection.sent,
                           connection.output.size() - connection.sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (n <= 0) return false;
    connection.sent += static_cast<std::size_t>(n);
  }
  // Everything sent: the connection closes after its answer; without one yet it stays open.
  return connection.output.empty();
}

HttpServer::Parse HttpServer::ParseRequest(const std::string& input, HttpRequest& request) {
  const std::size_t headerEnd = input.find("\r\n\r\n");
  if (headerEnd == std::string::npos) {
    // Without this limit, a client that never sends the blank line could grow the input until its
    // deadline.
    return input.size() > kMaxHeaderBytes ? Parse::kBad : Parse::kNeedMore;
  }
  if (headerEnd > kMaxHeaderBytes) return Parse::kBad;
  // The request line and the header lines.
  std::string_view head(input.data(), headerEnd);
  const std::size_t lineEnd = head.find("\r\n");
  const std::string_view line = head.substr(0, lineEnd);
  const std::size_t space1 = line.find(' ');
  const std::size_t space2 = line.find(' ', space1 + 1);
  // In "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the target is "/a?b=1", the path "/a"
  // and the query "b=1".
  if (space1 == std::string_view::npos || space2 == std::string_view::npos) return Parse::kBad;
  request.method = std::string(line.substr(0, space1));
  const std::string target(line.substr(space1 + 1, space2 - space1 - 1));
  const std::size_t question = target.find('?');
  request.path = target.substr(0, question);
  request.query = question == std::string::npos ? std::string() : target.substr(question + 1);
  std::size_t at = lineEnd == std::string_view::npos ? head.size() : lineEnd + 2;
  while (at < head.size()) {
    std::size_t end = head.find("\r\n", at);
    if (end == std::string_view::npos) end = head.size();
    const std::string_view header = head.substr(at, end - at);
    const std::size_t colon = header.find(':');
    if (colon != std::string_view::npos) {
      // A repeated header keeps its last value, and a line without a colon is skipped.
      request.headers[Lower(std::string(header.substr(0, colon)))] = Trim(header.substr(colon + 1));
    }
    at = end + 2;
  }
  std::size_t bodyLength = 0;
  if (const auto found = request.headers.find("content-length"); found != request.headers.end()) {
    const std::string& text = found->second;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), bodyLength);
    // An empty value, trailing text as in "12x" and a number too large for the type are all
    // refused here.
    if (error != std::errc() || end != text.data() + text.size() || bodyLength > kMaxBodyBytes) {
      return Parse::kBad;
    }
  }
  // The 4 is the blank line: with headerEnd 50 and a length of 10, the request is whole at 64
  // bytes.
  if (input.size() < headerEnd + 4 + bodyLength) return Parse::kNeedMore;
  request.body = input.substr(headerEnd + 4, bodyLength);
  return Parse::kComplete;
}

std::string HttpServer::Respond(const HttpRequest& request) {
  HttpResponse response;
  // An exception leaving the handler would otherwise leave the thread and end the process.
  try {
    response = m_handler(request);
  } catch (const std::exception& error) {
    ServiceLog("http: %s %s failed: %s", request.method.c_str(), request.path.c_str(),
               error.what());
    response = HttpResponse{500, "text/plain; charset=utf-8", "internal error\n"};
  }
  return "HTTP/1.1 " + std::to_string(response.status) + " " + StatusText(response.status) +
         "\r\nContent-Type: " + response.contentType +
         "\r\nContent-Length: " + std::to_string(response.body.size()) +
         "\r\nConnection: close\r\n\r\n" + response.body;
}

std::string HttpServer::Decode(std::string_view text, bool form) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    // A '%' without two hex digits after it is kept as it stands. Decoded bytes skip the '+' rule,
    // so "%2B" gives a real plus even in a form.
    if (ch == '%' && i + 2 < text.size()) {
      unsigned value = 0;
      const auto [end, error] =
          std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
      if (error == std::errc() && end == text.data() + i + 3) {
        out.push_back(static_cast<char>(value));
        i += 2;
        continue;
      }
    }
    out.push_back(form && ch == '+' ? ' ' : ch);
  }
  return out;
}

std::map<std::string, std::string> HttpServer::FormFields(std::string_view text) {
  // The client ends its url-encoded bodies with a line break, which is no part of the last value.
  if (text.ends_with("\r\n")) text.remove_suffix(2);
  std::map<std::string, std::string> fields;
  std::size_t at = 0;
  // Splitting comes before decoding, so "%26" and "%3D" inside a value do not cut it. In "a=1&b"
  // the field b has no '=' and gets an empty value.
  while (at <= text.size()) {
    std::size_t end = text.find('&', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view field = text.substr(at, end - at);
    if (!field.empty()) {
      const std::size_t equals = field.find('=');
      const std::string_view name = field.substr(0, equals);
      const std::string_view value =
          equals == std::string_view::npos ? std::string_view() : field.substr(equals + 1);
      fields[Decode(name, true)] = Decode(value, true);
    }
    at = end + 1;
  }
  return fields;
}
