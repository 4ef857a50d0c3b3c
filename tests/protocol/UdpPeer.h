#pragma once
// A UDP socket on 127.0.0.1 that plays the login server in the connection tests.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class UdpPeer {
 public:
  // On a port of its own, or on the given one.
  explicit UdpPeer(std::uint16_t port = 0) {
    m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
  }
  ~UdpPeer() { close(m_fd); }
  UdpPeer(const UdpPeer&) = delete;
  UdpPeer& operator=(const UdpPeer&) = delete;

  std::uint16_t port() const { return m_port; }

  // The next datagram within the time (its sender in lastSender()), or nothing.
  std::optional<std::vector<std::uint8_t>> Receive(int timeoutMs = 2000) {
    pollfd fd{m_fd, POLLIN, 0};
    if (poll(&fd, 1, timeoutMs) <= 0) return std::nullopt;
    std::vector<std::uint8_t> bytes(65536);
    socklen_t length = sizeof m_lastSender;
    const ssize_t received = recvfrom(m_fd, bytes.data(), bytes.size(), 0,
                                      reinterpret_cast<sockaddr*>(&m_lastSender), &length);
    if (received < 0) return std::nullopt;
    bytes.resize(static_cast<std::size_t>(received));
    return bytes;
  }
  void SendTo(std::span<const std::uint8_t> bytes, const sockaddr_in& to) const {
    sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }
  const sockaddr_in& lastSender() const { return m_lastSender; }

 private:
  int m_fd = -1;
  std::uint16_t m_port = 0;
  sockaddr_in m_lastSender{};
};
