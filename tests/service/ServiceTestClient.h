#pragma once
// Raw clients of the stand-in service for tests: a UDP socket, a TCP login connection and a
// test-hook connection on loopback, with receive time-outs.

#include <netinet/in.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "PacketBuilder.h"

// A UDP socket on 127.0.0.1.
class UdpTestClient {
 public:
  UdpTestClient();
  ~UdpTestClient();
  void Send(std::uint16_t port, std::span<const std::uint8_t> bytes) const;
  // The next datagram within the time, or nothing.
  std::optional<PacketBytes> Receive(int timeoutMs = 2000) const;

 private:
  int m_fd = -1;
};

// A TCP connection; Send adds CR LF after the packet.
class TcpTestClient {
 public:
  explicit TcpTestClient(std::uint16_t port);
  ~TcpTestClient();
  void SendPacket(std::span<const std::uint8_t> packet) const;
  void SendRaw(const std::string& bytes) const;
  // Exactly count bytes within the time, or nothing (also when the peer closed).
  std::optional<std::vector<std::uint8_t>> Read(std::size_t count, int timeoutMs = 2000) const;
  // The next framed packet (without CR LF).
  std::optional<PacketBytes> ReadPacket(int timeoutMs = 2000) const;
  // True when the peer closed the connection within the time.
  bool Closed(int timeoutMs = 2000) const;

 private:
  int m_fd = -1;
};

// One command line to the test hook, its answer line back.
std::string HookCommand(std::uint16_t port, const std::string& line);

// A 432-byte login request (command 3 or 219); source 2 to 7 signs in as a phone.
PacketBytes LoginRequest(const std::string& account, const std::string& credential,
                         std::uint16_t command = 3, std::uint32_t protocolLevel = 18,
                         std::uint16_t source = 1);
// The credential of a password: lower-case hex MD5.
std::string PasswordCredential(const std::string& password);
