#pragma once
// The TCP rendezvous of peer transfers (route entries 4 and 5), for clients of the mail domains
// listed for it: instead of waiting for a 32 on UDP, each side sends its registration a few
// times to the rendezvous UDP port (which the service keeps, for the side's public address and
// the file relay, and does not answer) and then talks on a TCP connection:
//   service: "connect success\r\n"
//   client:  "connectfileip <transfer> <own> <peer> <20 LAN addresses> <port>\r\n"
//   service, once the other side's line of the same transfer is in: the other side's addresses
//            (PeerRendezvousLines.h), its public address being the source of its registration
//            at the UDP port, or the address of its TCP connection with port 0 (the LAN port)
//            when none came.
// A line is read up to its CR LF, at most kRendezvousLineLimit bytes; anything else closes the
// connection. A side waits for the other at most kPairWaitMs; each line is read once, by the
// other side. At most kMaxWaiting lines (and registration sources) are held; the oldest line
// goes first.

#include <netinet/in.h>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <tuple>

#include "PeerDatagrams.h"
#include "StreamListener.h"

class PeerTcpRendezvous {
 public:
  static constexpr std::int64_t kPairWaitMs = 30000;
  static constexpr std::size_t kMaxWaiting = 1024;

  PeerTcpRendezvous();
  ~PeerTcpRendezvous();

  // Listens on 127.0.0.1 (0: any free port): the port. Throws std::runtime_error.
  std::uint16_t Start(std::uint16_t port);
  // Wakes every waiting side and closes every connection.
  void Stop();

  // A registration that arrived at the rendezvous UDP port, from its public address.
  void NoteRegistration(const PeerRegistration& registration, const sockaddr_in& from);

 private:
  using Key = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>;  // own, peer, transfer
  struct Line {
    PeerRegistration registration;
    std::uint32_t tcpAddress = 0;  // host order
    std::uint64_t order = 0;
  };
  void Serve(int fd);
  // Keeps the line of one side: its number in arrival order.
  std::uint64_t Keep(const Key& key, Line line);

  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_stopping = false;
  std::uint64_t m_next = 0;
  std::map<Key, Line> m_lines;
  std::map<Key, sockaddr_in> m_udpSources;
  StreamListener m_listener;
};
