#pragma once
// A loopback TCP server for one connection, run by a script on its own thread: the stand-in
// for proxies and web servers in the socket tests.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

class FakeServer {
 public:
  using Script = std::function<void(int fd)>;

  explicit FakeServer(Script script) {
    m_listen = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(m_listen, 1);
    socklen_t length = sizeof address;
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this, script = std::move(script)] {
      const int fd = accept(m_listen, nullptr, nullptr);
      if (fd >= 0) {
        script(fd);
        close(fd);
      }
    });
  }
  ~FakeServer() {
    shutdown(m_listen, SHUT_RDWR);
    m_thread.join();
    close(m_listen);
  }
  std::uint16_t port() const { return m_port; }

  // Reads exactly count bytes (fewer when the peer closes).
  static std::vector<std::uint8_t> Read(int fd, std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    std::size_t got = 0;
    while (got < count) {
      const ssize_t n = recv(fd, bytes.data() + got, count - got, 0);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
  }
  // Reads up to an empty line.
  static std::string ReadHeader(int fd) {
    std::string text;
    char c = 0;
    while (!text.ends_with("\r\n\r\n") && recv(fd, &c, 1, 0) == 1)
      text.push_back(c);
    return text;
  }
  static void Write(int fd, const std::vector<std::uint8_t>& bytes) {
    send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  }
  static void Write(int fd, const std::string& text) {
    send(fd, text.data(), text.size(), MSG_NOSIGNAL);
  }

 private:
  int m_listen = -1;
  std::uint16_t m_port = 0;
  std::thread m_thread;
};
