/*
 * Pairs the two sides of a transfer over TCP and gives each the other's addresses. The listener
 * runs Serve for a connection; Serve stores its own line under (own, peer, transfer) and waits for
 * the key with the two ids swapped. Two Serve calls thus meet through m_lines, while
 * NoteRegistration fills m_udpSources with the addresses preferred in the reply. m_mutex guards
 * both maps, the arrival counter and the stopping flag.
 */
#include "PeerTcpRendezvous.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <chrono>
#include <string>

#include "PeerRendezvousLines.h"
#include "ServiceLog.h"
#include "StreamIo.h"

namespace {

// The line up to and with its CR LF, or nothing when the connection ends first or the line
// would be longer than the limit.
std::optional<std::string> ReadLine(int fd) {
  std::string line;
  // The end is tested before the limit, so a line whose CR LF ends exactly at kRendezvousLineLimit
  // still counts. Reading single bytes leaves whatever follows the line unread.
  while (!line.ends_with("\r\n")) {
    if (line.size() >= kRendezvousLineLimit) return std::nullopt;
    char c = 0;
    if (!ReadExact(fd, &c, 1)) return std::nullopt;
    line += c;
  }
  return line;
}

std::uint32_t PeerAddressOf(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  return ntohl(address.sin_addr.s_addr);
}

}  // namespace

PeerTcpRendezvous::PeerTcpRendezvous() : m_listener("rendezvous", [this](int fd) { Serve(fd); }) {}

PeerTcpRendezvous::~PeerTcpRendezvous() {
  Stop();
}

std::uint16_t PeerTcpRendezvous::Start(std::uint16_t port) {
  {
    const std::lock_guard lock(m_mutex);
    // Cleared before the listener starts, because Serve turns a side away while the flag is set.
    m_stopping = false;
  }
  return m_listener.Start(port);
}

void PeerTcpRendezvous::Stop() {
  {
    const std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  // The flag and the wake-up come before the listener stops, so sides waiting in Serve return
  // instead of sitting out kPairWaitMs.
  m_changed.notify_all();
  m_listener.Stop();
}

void PeerTcpRendezvous::NoteRegistration(const PeerRegistration& r, const sockaddr_in& from) {
  const std::lock_guard lock(m_mutex);
  const Key key{r.ownId, r.peerId, r.transferId};
  // A full map gives up its smallest key, and only for a new key; a repeated registration just
  // replaces its address.
  if (!m_udpSources.contains(key) && m_udpSources.size() >= kMaxWaiting)
    m_udpSources.erase(m_udpSources.begin());
  m_udpSources[key] = from;
}

std::uint64_t PeerTcpRendezvous::Keep(const Key& key, Line line) {
  line.order = ++m_next;
  // A side that connects again replaces its own line, so no other line is dropped for it.
  if (!m_lines.contains(key) && m_lines.size() >= kMaxWaiting) {
    auto oldest = m_lines.begin();
    for (auto it = m_lines.begin(); it != m_lines.end(); ++it) {
      if (it->second.order < oldest->second.order) oldest = it;
    }
    m_lines.erase(oldest);
  }
  m_lines[key] = line;
  return line.order;
}

void PeerTcpRendezvous::Serve(int fd) {
  SetReceiveTimeout(fd, kPairWaitMs);
  if (!WriteAll(fd, kRendezvousGreeting.data(), kRendezvousGreeting.size())) return;
  const auto text = ReadLine(fd);
  const auto registration = text ? ReadConnectFileIpLine(*text) : std::nullopt;
  if (!registration) {
    ServiceLog("rendezvous: a line that is not a registration: connection closed");
    return;
  }
  const Key own{registration->ownId, registration->peerId, registration->transferId};
  const Key other{registration->peerId, registration->ownId, registration->transferId};
  std::string reply;
  {
    std::unique_lock lock(m_mutex);
    const std::uint64_t order = Keep(own, Line{*registration, PeerAddressOf(fd)});
    m_changed.notify_all();
    // The wait releases the mutex, which lets the other side's Serve store its line and read this
    // one.
    const bool paired = m_changed.wait_for(lock, std::chrono::milliseconds(kPairWaitMs),
                                           [&] { return m_stopping || m_lines.contains(other); });
    if (!paired || m_stopping) {
      ServiceLog("rendezvous: transfer %u of user %u: the other side never came",
                 registration->transferId, registration->ownId);
      // The same side may have connected again meanwhile: with order 5 here and 8 in the map, the
      // line belongs to the newer connection and must stay.
      const auto kept = m_lines.find(own);
      if (kept != m_lines.end() && kept->second.order == order) m_lines.erase(kept);
      return;
    }
    // Each line is read once, by the other side, which then forgets it.
    const Line peer = m_lines.at(other);
    m_lines.erase(other);
    const auto source = m_udpSources.find(other);
    const bool heard = source != m_udpSources.end();
    reply = BuildRendezvousReply(registration->transferId, registration->ownId, peer.registration,
                                 heard ? ntohl(source->second.sin_addr.s_addr) : peer.tcpAddress,
                                 heard ? ntohs(source->second.sin_port) : 0);
    if (heard) m_udpSources.erase(source);
  }
  // Sent after the lock is released, so a slow client does not hold up other pairs.
  if (!WriteAll(fd, reply.data(), reply.size()))
    ServiceLog("rendezvous: the reply to user %u could not be sent", registration->ownId);
}
