#pragma once
// The TCP way to the peer's addresses, used instead of the UDP registration when the account's
// mail domain is listed for it: the registration goes five times to the rendezvous server's UDP
// port (so that the server sees this side's public address), then a short text exchange on a
// TCP connection to its TCP port tells the peer's addresses. Reads wait at most the limits'
// rendezvous time each; the transfer's cancel ends the exchange at once.

#include <QString>

#include <functional>
#include <optional>

#include "DirectTransfer.h"
#include "PeerDatagrams.h"

class PeerLink;

// The peer's addresses (relay flag 1), or nothing: a failure is logged and passed to fail (the
// text the user sees); a cancel ends it with nothing.
std::optional<PeerAddresses> RendezvousOverTcp(PeerLink& link, const PeerRegistration& registration,
                                               const DirectTransferAddress& server,
                                               const std::function<void(const QString&)>& fail);
