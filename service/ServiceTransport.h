#pragma once
// How the servers put bytes on the wire; the event loop implements it over its sockets.

#include <netinet/in.h>

#include <cstdint>
#include <span>

class ServiceTransport {
 public:
  virtual ~ServiceTransport() = default;
  // A datagram from the login port (or the QR port) to the address.
  virtual void SendLoginDatagram(const sockaddr_in& to, std::span<const std::uint8_t> bytes) = 0;
  virtual void SendQrDatagram(const sockaddr_in& to, std::span<const std::uint8_t> bytes) = 0;
  // A packet on a TCP login connection, followed by CR LF.
  virtual void SendStreamPacket(int connection, std::span<const std::uint8_t> packet) = 0;
  // Closes a TCP login connection once what was written has gone out.
  virtual void CloseStream(int connection) = 0;
};
