#pragma once
// A UDP path between two peers of this process that loses, duplicates and reorders datagrams
// by a fixed pattern (so a run is repeatable), or swallows everything. Peer A sends to
// FrontA(), peer B to FrontB(); what one front receives leaves through the other to the other
// peer. Peer A given as port 0 is whoever first sends to FrontA (a client in front of a
// server).

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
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

  FaultyPath(const Faults& faults, std::uint16_t peerA, std::uint16_t peerB);
  ~FaultyPath();
  FaultyPath(const FaultyPath&) = delete;
  FaultyPath& operator=(const FaultyPath&) = delete;

  std::uint16_t FrontA() const { return m_ports[0]; }
  std::uint16_t FrontB() const { return m_ports[1]; }
  // Datagrams lost so far, both directions.
  int Dropped() const { return m_dropped; }

 private:
  struct Direction {
    std::uint64_t count = 0;
    std::vector<std::uint8_t> held;
  };
  void Run();
  void Pass(int from, const std::uint8_t* data, std::size_t size);

  Faults m_faults;
  int m_fds[2] = {-1, -1};
  std::uint16_t m_ports[2] = {0, 0};
  sockaddr_in m_peers[2]{};
  Direction m_directions[2];
  std::atomic<int> m_dropped{0};
  int m_wake = -1;
  std::thread m_thread;
};
