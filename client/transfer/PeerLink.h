#pragma once
// The one UDP socket of a transfer, with the address its datagrams go to and the addresses it
// takes datagrams from. While the path is sought only the sources the server announced (the
// peer's LAN addresses and public address, the file relay, the server that answers the
// registration) are read; once the path is found the socket is connected to the peer (or the
// relay), so that the system takes datagrams from that address and port alone, on the local
// address that reaches it. A datagram from anywhere else, or one that does not fit its layout,
// is dropped and counted, and the counts are logged once when the link closes. The transfer's
// cancel flag wakes a wait at once.

#include <netinet/in.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "PeerDatagrams.h"

class CSocketEx;
class TransferCancel;
struct DatagramTo;

struct PeerDatagram {
  std::array<std::uint8_t, kPeerMaxDatagram> bytes{};
  std::size_t size = 0;
  sockaddr_in from{};
  std::span<const std::uint8_t> Span() const { return {bytes.data(), size}; }
};

// Milliseconds of the monotonic clock.
std::int64_t TransferNowMs();
sockaddr_in Ipv4Address(std::uint32_t hostOrderAddress, std::uint16_t port);
bool SameAddress(const sockaddr_in& a, const sockaddr_in& b);

class PeerLink {
 public:
  enum class Wait { kReceived, kTimedOut, kStopped };

  // logSource: the source path the link's log lines go under.
  PeerLink(TransferCancel& cancel, const char* logSource);
  ~PeerLink();
  PeerLink(const PeerLink&) = delete;
  PeerLink& operator=(const PeerLink&) = delete;

  // Creates the socket (through the proxy settings, or plain) bound to any local port; false
  // with errno set on failure.
  bool Open(bool throughProxy);
  std::uint16_t LocalPort() const;
  CSocketEx& Socket() { return *m_socket; }

  void Allow(const sockaddr_in& source);
  bool IsAllowed(const sockaddr_in& source) const;

  const sockaddr_in& Peer() const { return m_peer; }
  void SetPeer(const sockaddr_in& peer) { m_peer = peer; }
  // Connects the socket to the peer: from then on only the peer's datagrams are read (also of
  // those already waiting). Through a SOCKS5 relay, which carries every datagram, the sources
  // stay those allowed. False with errno set when the system refuses.
  bool ConnectToPeer();
  bool Send(std::span<const std::uint8_t> datagram) { return SendTo(datagram, m_peer); }
  bool SendTo(std::span<const std::uint8_t> datagram, const sockaddr_in& to);
  // Keeps a datagram (a copy) to send with others in one go: at the next Flush, or before a
  // Receive waits, or when the link closes.
  void Defer(std::span<const std::uint8_t> datagram) { DeferTo(datagram, m_peer); }
  void DeferTo(std::span<const std::uint8_t> datagram, const sockaddr_in& to);
  // Sends what was deferred, in order.
  void Flush();

  // Waits up to timeoutMs for a datagram from an allowed source; sends what was deferred
  // before it waits. With 0 it takes a datagram already waiting, or reports a time-out at once
  // and keeps what was deferred.
  Wait Receive(int timeoutMs, PeerDatagram& datagram);
  // Counts a datagram the caller dropped because it did not fit.
  void NoteMalformed() { ++m_malformed; }
  bool IsCancelled() const;
  // The socket the transfer's cancel wakes while another than the link's own is waited on
  // (null: the link's own again).
  void WakeOnCancel(CSocketEx* socket);

 private:
  TransferCancel& m_cancel;
  const char* m_logSource;
  std::unique_ptr<CSocketEx> m_socket;
  std::vector<sockaddr_in> m_allowed;
  struct Deferred {
    std::size_t offset = 0;
    std::size_t length = 0;
    sockaddr_in to{};
  };
  std::vector<std::uint8_t> m_deferredBytes;
  std::vector<Deferred> m_deferred;
  std::vector<DatagramTo> m_batch;
  sockaddr_in m_peer{};
  std::uint64_t m_unannounced = 0;
  std::uint64_t m_malformed = 0;
  std::uint64_t m_unsent = 0;  // deferred datagrams the socket did not take
};
