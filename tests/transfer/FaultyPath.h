#pragma once
// A UDP path between clients of this process and the ports they talk to, which loses,
// duplicates and reorders datagrams by a fixed pattern (so a run is repeatable), or swallows
// everything. Each client has a front for each port and one back socket: what the client sends
// to Front(c, i) leaves through its back socket to port i, and what port i sends to that back
// socket reaches the client from Front(c, i). A server so sees each client at one address,
// whichever of its ports the client uses, as it sees a client behind an address-translating
// router; and what one client sends to another client's back socket (its public address)
// reaches that client from the sender's back socket, as between two such routers. A client
// given as port 0 is whoever first sends to one of its fronts.
//
// Two peers A and B: client A, and B's port as the one port; B sends to the client's Back().

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

class FaultyPath {
 public:
  struct Faults {
    int dropEvery = 0;       // every n-th datagram of a direction is lost (50: 2 %)
    int duplicateEvery = 0;  // every n-th is sent twice
    int reorderEvery = 0;    // every n-th is held back and sent after the next one
    bool blackHole = false;  // nothing passes
    int dropFirst = 0;       // the first n datagrams of each direction are lost
  };

  // clients: each client's port (0: learned); ports: where each client's fronts lead.
  FaultyPath(const Faults& faults, std::vector<std::uint16_t> clients,
             std::vector<std::uint16_t> ports);
  ~FaultyPath();
  FaultyPath(const FaultyPath&) = delete;
  FaultyPath& operator=(const FaultyPath&) = delete;

  std::uint16_t Front(std::size_t client = 0, std::size_t port = 0) const {
    return m_clients[client].frontPorts[port];
  }
  std::uint16_t Back(std::size_t client = 0) const { return m_clients[client].backPort; }
  // Datagrams lost so far, every direction.
  int Dropped() const { return m_dropped; }

 private:
  struct Datagram {
    int fd = -1;
    sockaddr_in to{};
    std::vector<std::uint8_t> bytes;
  };
  struct Direction {
    std::uint64_t count = 0;
    std::optional<Datagram> held;
  };
  struct Client {
    sockaddr_in address{};  // port 0 until learned
    std::vector<int> fronts;
    std::vector<std::uint16_t> frontPorts;
    int back = -1;
    std::uint16_t backPort = 0;
    Direction out;  // from the client
    Direction in;   // to the client
  };
  void Run();
  // A datagram that arrived at a front (port >= 0) or at the back socket (port -1) of client c.
  void Route(std::size_t c, int port, const sockaddr_in& from, const std::uint8_t* data,
             std::size_t size);
  void Pass(Direction& direction, Datagram datagram);
  static void Send(const Datagram& datagram);
  // Sends every datagram held back.
  void FlushHeld();

  Faults m_faults;
  std::vector<sockaddr_in> m_ports;
  std::vector<Client> m_clients;
  std::atomic<int> m_dropped{0};
  int m_wake = -1;
  std::thread m_thread;
};

// 2 % of each direction lost, others duplicated and reordered.
inline constexpr FaultyPath::Faults kTwoPercentLoss{50, 23, 17, false};
