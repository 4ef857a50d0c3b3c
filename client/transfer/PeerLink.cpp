/*
 * Carries a transfer's datagrams over one UDP socket, with a cancel able to end the wait. A caller
 * runs Open first, names sources with Allow, and sets the peer before ConnectToPeer, Send or
 * Defer, which use the stored address. Answers put aside by DeferTo gather in one buffer until
 * Flush hands them to the socket together; Receive does that itself before it blocks. Dropped and
 * unsent datagrams only raise counters.
 */
#include "PeerLink.h"

#include <arpa/inet.h>

#include <cerrno>
#include <chrono>
#include <memory>

#include "Log.h"
#include "ProxySettings.h"
#include "SocketEx.h"
#include "TransferCancel.h"

// The steady clock does not move when the system time is set, so deadlines built from it hold.
std::int64_t TransferNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

sockaddr_in Ipv4Address(std::uint32_t hostOrderAddress, std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(hostOrderAddress);
  address.sin_port = htons(port);
  return address;
}

bool SameAddress(const sockaddr_in& a, const sockaddr_in& b) {
  return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

PeerLink::PeerLink(TransferCancel& cancel, const char* logSource)
    : m_cancel(cancel), m_logSource(logSource), m_socket(std::make_unique<CSocketEx>()) {}

PeerLink::~PeerLink() {
  // Deferred datagrams go out while the socket is still open, and the cancel lets go of the socket
  // before it is closed and freed.
  Flush();
  m_cancel.Attach(nullptr);
  m_socket->Close();
  if (m_unannounced != 0 || m_malformed != 0) {
    LogError(m_logSource, __LINE__,
             u"dropped datagrams: %llu from unannounced sources, %llu malformed\r\n",
             static_cast<unsigned long long>(m_unannounced),
             static_cast<unsigned long long>(m_malformed));
  }
  if (m_unsent != 0) {
    LogError(m_logSource, __LINE__, u"datagrams the system did not take: %llu\r\n",
             static_cast<unsigned long long>(m_unsent));
  }
}

bool PeerLink::Open(bool throughProxy) {
  const bool created = throughProxy ? m_socket->Create(CSocketEx::kDatagram)
                                    : m_socket->Create(CSocketEx::kDatagram, ProxySettings{});
  if (!created) return false;
  if (m_socket->Bind(Ipv4Address(INADDR_ANY, 0)) != 0) return false;
  m_cancel.Attach(m_socket.get());
  return true;
}

bool PeerLink::ConnectToPeer() {
  if (m_socket->ProxyKind() == ProxySettings::kSocks5) return true;
  if (m_socket->Connect(m_peer) != 0) return false;
  // Datagrams queued before the connect can still come from other sources; with the list cut to
  // the peer, Receive drops them.
  m_allowed = {m_peer};
  return true;
}

std::uint16_t PeerLink::LocalPort() const {
  return m_socket->LocalPort();
}

void PeerLink::Allow(const sockaddr_in& source) {
  if (!IsAllowed(source)) m_allowed.push_back(source);
}

bool PeerLink::IsAllowed(const sockaddr_in& source) const {
  for (const sockaddr_in& allowed : m_allowed) {
    if (SameAddress(allowed, source)) return true;
  }
  return false;
}

bool PeerLink::SendTo(std::span<const std::uint8_t> datagram, const sockaddr_in& to) {
  return m_socket->SendTo(datagram.data(), datagram.size(), to) ==
         static_cast<long>(datagram.size());
}

void PeerLink::DeferTo(std::span<const std::uint8_t> datagram, const sockaddr_in& to) {
  // A peer that never lets the link wait (a flood) gets its answers in batches all the same.
  constexpr std::size_t kMostDeferred = 64;
  if (m_deferred.size() == kMostDeferred) Flush();
  // The place is kept as an offset because the byte vector may move as it grows: after datagrams
  // of 20 and 30 bytes a third starts at 50.
  m_deferred.push_back({m_deferredBytes.size(), datagram.size(), to});
  m_deferredBytes.insert(m_deferredBytes.end(), datagram.begin(), datagram.end());
}

void PeerLink::Flush() {
  if (m_deferred.empty()) return;
  m_batch.clear();
  for (const Deferred& datagram : m_deferred)
    m_batch.push_back({m_deferredBytes.data() + datagram.offset, datagram.length, datagram.to});
  // What the socket did not take is counted, then dropped with the rest: 10 in the batch and 8
  // taken add 2.
  m_unsent += m_batch.size() - m_socket->SendToEach(m_batch);
  m_deferred.clear();
  m_deferredBytes.clear();
}

bool PeerLink::IsCancelled() const {
  return m_cancel.IsSet();
}

void PeerLink::WakeOnCancel(CSocketEx* socket) {
  m_cancel.Attach(socket ? socket : m_socket.get());
}

PeerLink::Wait PeerLink::Receive(int timeoutMs, PeerDatagram& datagram) {
  const std::int64_t deadline = TransferNowMs() + timeoutMs;
  // A caller that does not wait is draining what already arrived, and deferred answers wait
  // for whatever else arrived with them: no poll before each take. What was deferred goes
  // before the link waits.
  bool readable = timeoutMs == 0 || !m_deferred.empty();
  for (;;) {
    if (m_cancel.IsSet()) return Wait::kStopped;
    if (!readable) {
      Flush();
      // Each wait gets only what is left: with 500 ms and a dropped datagram at 200, the next
      // waits at most 300.
      const int left = static_cast<int>(std::max<std::int64_t>(deadline - TransferNowMs(), 0));
      const int ready = m_socket->WaitReadable(left);
      if (ready < 0) return Wait::kStopped;
      if (ready == 0) return Wait::kTimedOut;
    }
    const long n =
        m_socket->RecvWaiting(datagram.bytes.data(), datagram.bytes.size(), &datagram.from);
    if (n < 0) {
      // Nothing is waiting: a draining caller is done, others go round again to flush and wait.
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        if (timeoutMs == 0) return Wait::kTimedOut;
        readable = false;
        continue;
      }
      if (m_socket->IsStopped() || m_cancel.IsSet()) return Wait::kStopped;
      continue;  // e.g. an ICMP error reported on the socket
    }
    readable = true;  // another may wait behind it
    if (!IsAllowed(datagram.from)) {
      ++m_unannounced;
      continue;
    }
    datagram.size = static_cast<std::size_t>(n);
    return Wait::kReceived;
  }
}
