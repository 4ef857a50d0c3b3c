#pragma once
// The servers of the service: the route servers from the configuration and the addresses the
// route answer supplies. Addresses are IPv4 in host order.

#include <netinet/in.h>

#include <array>
#include <cstdint>

struct ServerEndpoint {
  std::uint32_t address = 0;
  std::uint16_t port = 0;

  bool operator==(const ServerEndpoint&) const = default;
  sockaddr_in SocketAddress() const;
  static ServerEndpoint FromSocketAddress(const sockaddr_in& address);
};

struct ServerTable {
  ServerEndpoint login;                   // entry 0: where UDP packets go
  ServerEndpoint relayUdp;                // entry 1
  ServerEndpoint offlineFile;             // entry 2
  std::uint32_t locationCode = 0;         // entry 3, address part
  std::uint32_t relayTcpAddress = 0;      // entry 4
  std::uint16_t relayUdpPort = 0;         // port of entry 5
  std::uint16_t relayTcpPort = 0;         // port of entry 4
  ServerEndpoint tcpLogin;                // entry 6: where a TCP connection goes
  ServerEndpoint attachment;              // entry 9
  std::array<ServerEndpoint, 3> further;  // entries 10, 11, 12 (kept, not used)
  ServerEndpoint remoteAssist;            // entry 13
};

struct RouteServer {
  ServerEndpoint endpoint;
  std::uint32_t queriesSent = 0;
  std::uint64_t firstPassTime = 0;  // milliseconds of the connection clock
};
