#pragma once
// The meeting point of peer file transfers: the address registration (31) that the login port
// takes outside sessions, answered with the peers' addresses (32), and the file relay on a UDP
// port of its own (route entry 1).
//
// Registration: each side of a transfer (own id, peer id, transfer id) registers from its
// transfer socket; once both sides have, each gets a 32 with the other's LAN list and port,
// the other's public address (the source of its registration) and the relay flag of the
// options. A repeated registration is answered again (with the newest source of each side).
// A side that registers anew (another socket: another registration) meets the other side
// anew: the other side's registration, answered together with this side's earlier one, is of
// the meeting before (the voice call's LAN test registers with transfer id 0 for every call)
// and is not answered until that side registers again.
// At most kMaxRegistrations are kept; the oldest goes first, and any goes after kKeepMs.
//
// Relay: a 328-byte 36 whose account, digest and own id match the directory, from the socket
// that registered as that side of a pair whose both sides registered, is accepted (37, result
// 1) and the pair relayed; anything else is refused (37, result 0). From then on a datagram
// from either side's registered socket is forwarded unchanged to the other side's, also when
// only one side asked. At most kMaxRelayed pairs are relayed; datagrams longer than the peer
// protocol's longest are dropped.

#include <netinet/in.h>

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <tuple>
#include <vector>

#include "PeerDatagrams.h"

class Directory;

class PeerRendezvous {
 public:
  static constexpr std::size_t kMaxRegistrations = 4096;
  static constexpr std::size_t kMaxRelayed = 256;
  static constexpr std::int64_t kKeepMs = 10 * 60 * 1000;
  static constexpr std::size_t kLongestDatagram = 1416;

  struct Outgoing {
    bool fromRelay = false;  // sent from the relay port, else from the login port
    sockaddr_in to{};
    std::vector<std::uint8_t> bytes;
  };

  PeerRendezvous(const Directory& directory, std::uint32_t relayFlag);

  // A datagram at the login port: true when it was a registration (taken, answers appended).
  bool OnLoginDatagram(std::span<const std::uint8_t> datagram, const sockaddr_in& from,
                       std::int64_t now, std::vector<Outgoing>& out);
  // A datagram at the rendezvous UDP port (route entry 5): a registration is kept, not
  // answered (the TCP rendezvous tells the addresses); the registration, or nothing.
  std::optional<PeerRegistration> OnRendezvousDatagram(std::span<const std::uint8_t> datagram,
                                                       const sockaddr_in& from, std::int64_t now);
  // A datagram at the relay port.
  void OnRelayDatagram(std::span<const std::uint8_t> datagram, const sockaddr_in& from,
                       std::int64_t now, std::vector<Outgoing>& out);

 private:
  using Key = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>;  // own, peer, id
  struct Side {
    std::vector<std::uint8_t> registration;  // the 116 bytes as sent
    sockaddr_in from{};
    std::int64_t time = 0;
    // The other side's registration this one was answered together with (empty: none yet).
    std::vector<std::uint8_t> answeredWith;
  };
  // Keeps a registration with its source: the registration, or nothing for another datagram.
  std::optional<PeerRegistration> Keep(std::span<const std::uint8_t> datagram,
                                       const sockaddr_in& from, std::int64_t now);
  void Expire(std::int64_t now);

  const Directory& m_directory;
  std::uint32_t m_relayFlag;
  std::map<Key, Side> m_sides;
  std::deque<Key> m_order;  // registration order, oldest first
  // Relayed sockets: each side's registered source → the other side's.
  std::map<std::pair<std::uint32_t, std::uint16_t>, sockaddr_in> m_relayed;
};
