#pragma once
// The text lines of the TCP rendezvous, where two clients of a listed mail domain learn each
// other's addresses over a TCP connection instead of the UDP registration. Lines are ASCII
// decimal numbers separated by blanks and ended by CR LF:
//   server first:  "connect success\r\n"
//   client:        "connectfileip <transfer id> <own id> <peer id> <20 LAN addresses> <port>\r\n"
//   server reply:  four leading numbers, then the peer's LAN addresses, its LAN port, its public
//                  address and its public port (0: the LAN port).
// A LAN address is written as the number its four network-order bytes make when read
// little-endian; a public address as the host-order number. Readers take only what they can
// check: every token a decimal number within its field's range.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "PeerDatagrams.h"

inline constexpr std::string_view kRendezvousGreeting = "connect success\r\n";
// The longest line either side accepts, ended by CR LF.
inline constexpr std::size_t kRendezvousLineLimit = 1024;

// The client's line for its registration.
std::string BuildConnectFileIpLine(const PeerRegistration& registration);
// The server's reading of a client's line (with or without its CR LF): exactly the keyword,
// three ids, twenty addresses and a port.
std::optional<PeerRegistration> ReadConnectFileIpLine(std::string_view line);

// The server's reply to the side that registered as (own, peer, transfer): the peer's
// addresses. The four leading numbers are the transfer id, the peer's id, the own id and the
// relay flag.
std::string BuildRendezvousReply(std::uint32_t transferId, std::uint32_t ownId,
                                 const PeerRegistration& peer, std::uint32_t publicAddress,
                                 std::uint16_t publicPort);
// The client's reading of a reply: more than seven tokens, read from both ends (tokens five to
// the fourth-last are LAN addresses, at most twenty taken); the public port is kept as sent (0:
// the LAN port); the relay flag is 1. Nothing when a token is not a number of its range.
std::optional<PeerAddresses> ReadRendezvousReply(std::string_view line);
