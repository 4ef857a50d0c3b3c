#pragma once
// The route server: answers the route query (222) with the addresses of this service, the
// version query (106) with the terminal-version table, and the QR-server locator (174).

#include <cstdint>
#include <optional>

#include "Directory.h"
#include "PacketBuilder.h"

// The ports this process serves on 127.0.0.1.
struct ServicePorts {
  std::uint16_t route = 0;
  std::uint16_t login = 0;
  std::uint16_t qr = 0;
  std::uint16_t phone = 0;
  std::uint16_t fileRelay = 0;
  std::uint16_t rendezvousTcp = 0;  // entry 4
  std::uint16_t rendezvousUdp = 0;  // entry 5
  std::uint16_t attachment = 0;     // entry 9
  std::uint16_t offlineFile = 0;    // entry 2
  std::uint16_t voice = 0;          // the SIP voice server (VoiceServer)
  std::uint16_t assistRelay = 0;    // entry 13
};

class RouteServer {
 public:
  // Entry 3 of the route answer: the location code a login sends back.
  static constexpr std::uint32_t kLocationCode = 1;

  RouteServer(const Directory& directory, const ServicePorts& ports)
      : m_directory(directory), m_ports(ports) {}

  // The answer to one datagram, or nothing for a datagram that is not a query.
  std::optional<PacketBytes> Answer(const std::uint8_t* data, std::size_t length) const;

 private:
  PacketBytes AnswerRoute(const std::uint8_t* data, std::size_t length) const;
  PacketBytes AnswerLocator() const;

  const Directory& m_directory;
  const ServicePorts& m_ports;
};
