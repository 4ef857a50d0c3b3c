/*
 * Writes and reads the text lines by which two peers exchange addresses over TCP, using the same
 * PeerRegistration and PeerAddresses structs as the datagrams. Builders join decimal numbers with
 * single blanks. Readers split the line with Tokens, pick fields by position and convert them with
 * ReadNumber, giving up at the first one that fails. LAN addresses pass through SwapBytes in both
 * directions, while the public address does not.
 */
#include "PeerRendezvousLines.h"

#include <charconv>
#include <vector>

namespace {

// The number the four network-order bytes of a host-order address make when read
// little-endian, and back (the same swap).
std::uint32_t SwapBytes(std::uint32_t value) {
  return (value >> 24) | ((value >> 8) & 0xff00u) | ((value << 8) & 0xff0000u) | (value << 24);
}

// Runs of blanks count as one separator, so no token is empty. The tokens are views into the
// caller's line and must not outlive its text.
std::vector<std::string_view> Tokens(std::string_view line) {
  if (line.ends_with("\r\n")) line.remove_suffix(2);
  std::vector<std::string_view> tokens;
  while (!line.empty()) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    line.remove_prefix(start);
    // For the last token find returns npos, which the minimum turns into the rest of the line.
    const std::size_t end = std::min(line.find(' '), line.size());
    tokens.push_back(line.substr(0, end));
    line.remove_prefix(end);
  }
  return tokens;
}

template <typename Number>
std::optional<Number> ReadNumber(std::string_view token) {
  Number value{};
  const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
  // The whole token must be consumed and fit the type: "12a" fails on its tail and "65536" fails
  // as a 16-bit port. A sign is refused too, as from_chars takes no plus and no minus for unsigned
  // types.
  if (error != std::errc() || end != token.data() + token.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string BuildConnectFileIpLine(const PeerRegistration& r) {
  std::string line = "connectfileip " + std::to_string(r.transferId) + ' ' +
                     std::to_string(r.ownId) + ' ' + std::to_string(r.peerId);
  for (const std::uint32_t address : r.lan)
    line += ' ' + std::to_string(SwapBytes(address));
  line += ' ' + std::to_string(r.lanPort) + "\r\n";
  return line;
}

std::optional<PeerRegistration> ReadConnectFileIpLine(std::string_view line) {
  const std::vector<std::string_view> tokens = Tokens(line);
  // Twenty-five tokens: the keyword at 0, the ids at 1 to 3, the addresses at 4 to 23 and the port
  // at 24.
  if (tokens.size() != 5 + kPeerLanCount || tokens[0] != "connectfileip") return std::nullopt;
  PeerRegistration r;
  const auto transfer = ReadNumber<std::uint32_t>(tokens[1]);
  const auto own = ReadNumber<std::uint32_t>(tokens[2]);
  const auto peer = ReadNumber<std::uint32_t>(tokens[3]);
  const auto port = ReadNumber<std::uint16_t>(tokens.back());
  if (!transfer || !own || !peer || !port) return std::nullopt;
  r.transferId = *transfer;
  r.ownId = *own;
  r.peerId = *peer;
  r.lanPort = *port;
  for (std::size_t i = 0; i < kPeerLanCount; ++i) {
    const auto address = ReadNumber<std::uint32_t>(tokens[4 + i]);
    if (!address) return std::nullopt;
    r.lan[i] = SwapBytes(*address);
  }
  return r;
}

std::string BuildRendezvousReply(std::uint32_t transferId, std::uint32_t ownId,
                                 const PeerRegistration& peer, std::uint32_t publicAddress,
                                 std::uint16_t publicPort) {
  // The registration belongs to the other side, so its ownId is the peer's id for the receiver of
  // this reply.
  std::string line = std::to_string(transferId) + ' ' + std::to_string(peer.ownId) + ' ' +
                     std::to_string(ownId) + " 1";
  for (const std::uint32_t address : peer.lan)
    line += ' ' + std::to_string(SwapBytes(address));
  line += ' ' + std::to_string(peer.lanPort) + ' ' + std::to_string(publicAddress) + ' ' +
          std::to_string(publicPort) + "\r\n";
  return line;
}

std::optional<PeerAddresses> ReadRendezvousReply(std::string_view line) {
  const std::vector<std::string_view> tokens = Tokens(line);
  if (tokens.size() < 8) return std::nullopt;
  const std::size_t count = tokens.size();
  // The last three fields are found from the end, because the number of LAN addresses before them
  // may vary.
  const auto lanPort = ReadNumber<std::uint16_t>(tokens[count - 3]);
  const auto publicAddress = ReadNumber<std::uint32_t>(tokens[count - 2]);
  const auto publicPort = ReadNumber<std::uint16_t>(tokens[count - 1]);
  if (!lanPort || !publicAddress || !publicPort) return std::nullopt;
  PeerAddresses a;
  a.relayFlag = 1;
  a.lanPort = *lanPort;
  a.publicAddress = *publicAddress;
  a.publicPort = *publicPort;
  // Seven tokens are not LAN addresses: four in front and three behind. A reply of 8 tokens gives
  // one address and one of 27 gives twenty; slots not filled stay 0, and addresses past the
  // twentieth are skipped.
  const std::size_t lanCount = std::min(count - 7, kPeerLanCount);
  for (std::size_t i = 0; i < lanCount; ++i) {
    const auto address = ReadNumber<std::uint32_t>(tokens[4 + i]);
    if (!address) return std::nullopt;
    a.lan[i] = SwapBytes(*address);
  }
  return a;
}
