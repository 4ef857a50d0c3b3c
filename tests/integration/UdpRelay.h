#pragma once
// A UDP relay between the client and the stand-in service, for one client: route datagrams
// pass untouched except that a route answer's login server (entry 0) is pointed at the
// relay's login port; session datagrams may be dropped by a fixed pattern (indexes 0, 3 and 6
// of every ten, in each direction: 30%). It records the commands the client sent.
//
// It can also play a server that does not wait for acknowledgements: Inject sends the client
// numbered packets for the signed-in user back to back from the login port, and the client's
// acknowledgements of them are recorded instead of passed on.

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

class UdpRelay {
 public:
  UdpRelay(std::uint16_t serviceRoutePort, std::uint16_t serviceLoginPort, bool lossy);
  ~UdpRelay();
  UdpRelay(const UdpRelay&) = delete;
  UdpRelay& operator=(const UdpRelay&) = delete;

  std::uint16_t RoutePort() const { return m_routePort; }
  std::uint16_t LoginPort() const { return m_loginPort; }
  // The commands of the session datagrams the client sent (dropped ones included).
  std::vector<std::uint16_t> ClientCommands();
  std::size_t Dropped();

  // The number after the last one the service's packets to the client carried.
  std::uint32_t NextServiceNumber();
  // Sends the client a resync notice (118) with a body of bodySize bytes for every number of
  // first .. first + count - 1 not in skip, back to back, from the login port.
  void Inject(std::uint32_t first, std::uint32_t count, std::size_t bodySize,
              const std::set<std::uint32_t>& skip = {});
  // The numbers of injected packets the client acknowledged, in order.
  std::vector<std::uint32_t> InjectedAcks();

 private:
  void Run();
  // Reads the session's key from a login reply passing to the client.
  void NoteServicePacket(const std::uint8_t* data, std::size_t size);
  // Whether a client datagram acknowledges an injected packet (then recorded, not passed on).
  bool TakeInjectedAck(const std::uint8_t* data, std::size_t size);

  bool m_lossy;
  int m_routeFront = -1, m_routeBack = -1, m_loginFront = -1, m_loginBack = -1, m_wake = -1;
  std::uint16_t m_routePort = 0, m_loginPort = 0;
  std::uint16_t m_serviceRoutePort, m_serviceLoginPort;
  std::mutex m_mutex;
  std::vector<std::uint16_t> m_clientCommands;
  std::size_t m_dropped = 0;
  sockaddr_in m_loginClient{};
  std::uint32_t m_userId = 0;  // of the signed-in user, from the login reply
  std::uint32_t m_loginKey = 0;
  std::uint32_t m_lastServiceNumber = 0;
  std::uint32_t m_injectedFirst = 0, m_injectedEnd = 0;  // the numbers injected so far
  std::vector<std::uint32_t> m_injectedAcks;
  std::thread m_thread;
};
