#include "HttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <stdexcept>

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

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

HttpServer::HttpServer(Handler handler) : m_handler(std::move(handler)) {}

HttpServer::~HttpServer() {
  Stop();
}

std::uint16_t HttpServer::Start(std::uint16_t port) {
  if (pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::runtime_error(std::string("http: pipe: ") + std::strerror(errno));
  }
  m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (m_listen < 0 ||
      bind(m_listen, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(m_listen, 64) != 0) {
    const std::string reason = std::strerror(errno);
    CloseFd(m_listen);
    CloseFd(m_wake[0]);
    CloseFd(m_wake[1]);
    throw std::runtime_error("cannot bind the http port " + std::to_string(port) + ": " + reason);
  }
  socklen_t length = sizeof address;
  getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
  m_thread = std::thread(&HttpServer::Serve, this);
  return ntohs(address.sin_port);
}

void HttpServer::Stop() {
  if (m_thread.joinable()) {
    const char one = 1;
    if (write(m_wake[1], &one, 1) < 0) ServiceLog("http: wake-up failed");
    m_thread.join();
  }
  CloseFd(m_listen);
  CloseFd(m_wake[0]);
  CloseFd(m_wake[1]);
}

void HttpServer::Serve() {
  for (;;) {
    pollfd fds[2] = {{m_wake[0], POLLIN, 0}, {m_listen, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      ServiceLog("http: poll failed: %s", std::strerror(errno));
      return;
    }
    if (fds[0].revents != 0) return;
    if (fds[1].revents == 0) continue;
    const int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ServeConnection(fd);
    close(fd);
  }
}

bool HttpServer::ReadRequest(int fd, HttpRequest& request) {
  std::string input;
  std::size_t headerEnd = std::string::npos;
  std::size_t bodyLength = 0;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadTimeoutMs);
  for (;;) {
    if (headerEnd != std::string::npos && input.size() >= headerEnd + 4 + bodyLength) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return false;
    pollfd fds[2] = {{fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    if (poll(fds, 2, static_cast<int>(left)) <= 0 || fds[1].revents != 0) return false;
    char buffer[8192];
    const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) return false;
    input.append(buffer, static_cast<std::size_t>(got));
    if (headerEnd != std::string::npos) continue;
    headerEnd = input.find("\r\n\r\n");
    if (headerEnd == std::string::npos) {
      if (input.size() > kMaxHeaderBytes) return false;
      continue;
    }
    if (headerEnd > kMaxHeaderBytes) return false;
    // The request line and the header lines.
    std::string_view head(input.data(), headerEnd);
    const std::size_t lineEnd = head.find("\r\n");
    const std::string_view line = head.substr(0, lineEnd);
    const std::size_t space1 = line.find(' ');
    const std::size_t space2 = line.find(' ', space1 + 1);
    if (space1 == std::string_view::npos || space2 == std::string_view::npos) return false;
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
        request.headers[Lower(std::string(header.substr(0, colon)))] =
            Trim(header.substr(colon + 1));
      }
      at = end + 2;
    }
    if (const auto found = request.headers.find("content-length"); found != request.headers.end()) {
      const std::string& text = found->second;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), bodyLength);
      if (error != std::errc() || end != text.data() + text.size() || bodyLength > kMaxBodyBytes) {
        return false;
      }
    }
  }
  request.body = input.substr(headerEnd + 4, bodyLength);
  return true;
}

void HttpServer::ServeConnection(int fd) {
  HttpRequest request;
  if (!ReadRequest(fd, request)) return;
  HttpResponse response;
  try {
    response = m_handler(request);
  } catch (const std::exception& error) {
    ServiceLog("http: %s %s failed: %s", request.method.c_str(), request.path.c_str(),
               error.what());
    response = HttpResponse{500, "text/plain; charset=utf-8", "internal error\n"};
  }
  std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " +
                     StatusText(response.status) + "\r\nContent-Type: " + response.contentType +
                     "\r\nContent-Length: " + std::to_string(response.body.size()) +
                     "\r\nConnection: close\r\n\r\n";
  const std::string out = head + response.body;
  std::size_t sent = 0;
  while (sent < out.size()) {
    const ssize_t n = send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

std::string HttpServer::Decode(std::string_view text, bool form) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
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
