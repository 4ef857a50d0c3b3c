/*
 * Pairs the two sides of a transfer and relays between their sockets when asked. Both registration
 * entry points store through Keep into the same m_sides, so a side that registered at the
 * rendezvous port can be matched when the other registers at the login port. OnRelayDatagram
 * accepts a request only for a pair found there and records both directions in m_relayed, where
 * the source of later datagrams is looked up. Nothing is sent here: replies are appended to out
 * for the caller, with a flag for the port.
 */
#include "PeerRendezvous.h"

#include <arpa/inet.h>

#include <algorithm>

#include "Directory.h"
#include "PeerDatagrams.h"
#include "ServiceLog.h"

namespace {

std::pair<std::uint32_t, std::uint16_t> Endpoint(const sockaddr_in& address) {
  // Both values stay in network byte order, which is enough for comparing and for map keys.
  return {address.sin_addr.s_addr, address.sin_port};
}

}  // namespace

PeerRendezvous::PeerRendezvous(const Directory& directory, std::uint32_t relayFlag)
    : m_directory(directory), m_relayFlag(relayFlag) {}

void PeerRendezvous::Expire(std::int64_t now) {
  // Works from the oldest registration and stops at the first one still fresh while the count is
  // within the limit; with 4097 kept, the front one goes even if fresh.
  while (!m_order.empty()) {
    const auto found = m_sides.find(m_order.front());
    const bool stale = found == m_sides.end() || now - found->second.time >= kKeepMs ||
                       m_sides.size() > kMaxRegistrations;
    if (!stale) break;
    if (found != m_sides.end()) m_sides.erase(found);
    m_order.pop_front();
  }
}

std::optional<PeerRegistration> PeerRendezvous::Keep(std::span<const std::uint8_t> datagram,
                                                     const sockaddr_in& from, std::int64_t now) {
  auto registration = ReadPeerRegistration(datagram);
  if (!registration) return std::nullopt;
  const Key key{registration->ownId, registration->peerId, registration->transferId};
  const auto kept = m_sides.find(key);
  if (kept == m_sides.end()) {
    m_order.push_back(key);
    m_sides[key] = Side{{datagram.begin(), datagram.end()}, from, now, {}};
  } else {
    Side& side = kept->second;
    // A resend keeps what it was answered together with; another registration starts anew.
    if (!std::ranges::equal(side.registration, datagram)) {
      side.registration.assign(datagram.begin(), datagram.end());
      side.answeredWith.clear();
    }
    side.from = from;
    side.time = now;
  }
  Expire(now);
  return registration;
}

std::optional<PeerRegistration> PeerRendezvous::OnRendezvousDatagram(
    std::span<const std::uint8_t> datagram, const sockaddr_in& from, std::int64_t now) {
  auto registration = Keep(datagram, from, now);
  if (!registration)
    ServiceLog("rendezvous: a datagram of %zu bytes that is not a registration", datagram.size());
  return registration;
}

bool PeerRendezvous::OnLoginDatagram(std::span<const std::uint8_t> datagram,
                                     const sockaddr_in& from, std::int64_t now,
                                     std::vector<Outgoing>& out) {
  const auto registration = Keep(datagram, from, now);
  if (!registration) return false;
  const Key key{registration->ownId, registration->peerId, registration->transferId};
  // The other side's key is this one with own and peer ids swapped; the transfer id is the same.
  const auto other =
      m_sides.find({registration->peerId, registration->ownId, registration->transferId});
  const auto self = m_sides.find(key);
  if (other == m_sides.end() || self == m_sides.end()) return true;
  // The other side met an earlier registration of this side: it is of the meeting before.
  const std::vector<std::uint8_t>& met = other->second.answeredWith;
  // Say a1 and b1 were answered together and side A now sends a2: B still has a1 as met, so
  // nothing is sent. When B sends again, A's answeredWith is empty and both are answered.
  if (!met.empty() && met != self->second.registration) return true;
  self->second.answeredWith = other->second.registration;
  other->second.answeredWith = self->second.registration;
  // Each side gets the other's registration data and public address.
  for (const auto& [to, about] :
       {std::pair{&self->second, &other->second}, std::pair{&other->second, &self->second}}) {
    // Keep stored these bytes only after they parsed, so the result is dereferenced unchecked.
    const auto peer = ReadPeerRegistration(about->registration);
    PeerAddresses addresses;
    addresses.relayFlag = m_relayFlag;
    addresses.lan = peer->lan;
    addresses.lanPort = peer->lanPort;
    addresses.publicAddress = ntohl(about->from.sin_addr.s_addr);
    addresses.publicPort = ntohs(about->from.sin_port);
    const auto bytes = BuildPeerAddresses(addresses);
    out.push_back({false, to->from, {bytes.begin(), bytes.end()}});
  }
  return true;
}

void PeerRendezvous::OnRelayDatagram(std::span<const std::uint8_t> datagram,
                                     const sockaddr_in& from, std::int64_t now,
                                     std::vector<Outgoing>& out) {
  Expire(now);
  if (const auto request = ReadPeerRelayRequest(datagram)) {
    const auto self = m_sides.find({request->ownId, request->peerId, request->transferId});
    const auto other = m_sides.find({request->peerId, request->ownId, request->transferId});
    const auto account = m_directory.FindAccount(request->account);
    // The request must come from the very address and port that registered. Each pair takes two
    // map entries: with 512 held, a socket not yet in the map is refused, while one already
    // relayed may ask again.
    const bool accepted =
        account && !account->disabled && account->userId == request->ownId &&
        Directory::VerifyCredential(*account, request->digest) && self != m_sides.end() &&
        other != m_sides.end() && Endpoint(self->second.from) == Endpoint(from) &&
        (m_relayed.size() + 2 <= 2 * kMaxRelayed || m_relayed.contains(Endpoint(from)));
    if (accepted) {
      m_relayed[Endpoint(self->second.from)] = other->second.from;
      m_relayed[Endpoint(other->second.from)] = self->second.from;
    } else {
      ServiceLog("file relay: request of user %u for transfer %u refused", request->ownId,
                 request->transferId);
    }
    const auto answer = BuildPeerAck(kPeerProbeAnswer, 0, accepted ? 1 : 0);
    out.push_back({true, from, {answer.begin(), answer.end()}});
    return;
  }
  // A datagram that is not a relay request is payload: its source picks the target, and the bytes
  // go on unchanged.
  const auto target = m_relayed.find(Endpoint(from));
  if (target == m_relayed.end() || datagram.size() > kLongestDatagram) {
    ServiceLog("file relay: datagram of %zu bytes from an unrelayed socket dropped",
               datagram.size());
    return;
  }
  out.push_back({true, target->second, {datagram.begin(), datagram.end()}});
}
