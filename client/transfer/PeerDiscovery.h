#pragma once
// Finding the path to the peer before the data flows: the address registration with the login
// server (or, for an account of a listed mail domain, the TCP rendezvous), then probes to the
// peer's LAN addresses, to its public address, and last the file relay. Both sides run it at the
// same time; the first probe or answer that arrives opens the path. Only the addresses the server
// announced are read from.

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

#include "DirectTransfer.h"
#include "ServerTable.h"

class PeerLink;
class TransferCancel;

struct DiscoveryRequest {
  std::uint32_t ownId = 0;
  std::uint32_t peerId = 0;
  std::uint32_t transferId = 0;
  std::uint64_t size = 0;
  ServerTable servers;
  bool proxy = false;  // a proxy is configured: no LAN address is sent or probed
  QString account;     // for the relay request
  QString digest;
  bool folder = false;  // the log texts of a folder
  // The rendezvous server of the TCP way (the account's domain is listed for it, and its
  // address and both ports are known); otherwise the registration goes over UDP.
  std::optional<DirectTransferAddress> rendezvous;
};

struct PeerPath {
  bool relayed = false;
  std::uint32_t relayFlag = 0;
  // The windowed data phase: a direct path with relay flag 1.
  bool Windowed() const { return !relayed && relayFlag == 1; }
};

// The request of the signed-in user: the server table, account and digest of the main
// connection (empty when there is none) and whether a proxy is configured.
DiscoveryRequest SignedInDiscoveryRequest(std::uint32_t ownId, std::uint32_t peerId,
                                          std::uint32_t transferId, std::uint64_t size,
                                          bool folder);

// Opens the link, registers and finds the path; on success the link's peer is set. A failure
// is logged and passed to fail (the text the user sees); a cancel ends it with nothing.
std::optional<PeerPath> DiscoverPeer(PeerLink& link, const DiscoveryRequest& request,
                                     const std::function<void(const QString&)>& fail);

// A signed-in transfer's peer thread: opens a link, finds the peer and runs the data phase over
// the path found (windowed or stop-and-wait); a failed discovery goes to fail.
void RunWithDiscoveredPeer(TransferCancel& cancel, const DiscoveryRequest& request,
                           const std::function<void(const QString&)>& fail,
                           const std::function<void(PeerLink&, bool windowed)>& dataPhase);

// Whether the peer answers on a LAN address: 1 or 0. The 1 comes back after the peer's late
// probes have been answered (the peer finds the path only by an answer); reached, when set, is
// told at once when the peer answers.
int TestLanConnection(std::uint32_t ownId, std::uint32_t peerId, bool longWait,
                      const std::function<void()>& reached = {});
