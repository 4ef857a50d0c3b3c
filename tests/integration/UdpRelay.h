#pragma once
// A UDP relay between the client and the stand-in service, for one client: route datagrams
// pass untouched except that a route answer's login server (entry 0) is pointed at the
// relay's login port; session datagrams may be dropped by a fixed pattern (indexes 0, 3 and 6
// of every ten, in each direction: 30%). It records the commands the client sent.

#include <cstdint>
#include <mutex>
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

 private:
  void Run();

  bool m_lossy;
  int m_routeFront = -1, m_routeBack = -1, m_loginFront = -1, m_loginBack = -1, m_wake = -1;
  std::uint16_t m_routePort = 0, m_loginPort = 0;
  std::uint16_t m_serviceRoutePort, m_serviceLoginPort;
  std::mutex m_mutex;
  std::vector<std::uint16_t> m_clientCommands;
  std::size_t m_dropped = 0;
  std::thread m_thread;
};
