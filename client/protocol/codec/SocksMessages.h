#pragma once
// The messages of SOCKS5 (RFC 1928, user and password by RFC 1929) and of HTTP CONNECT, built
// and parsed without any socket: every parser checks its lengths against what arrived.

#include <netinet/in.h>

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using ProxyBytes = std::vector<std::uint8_t>;

inline constexpr std::uint8_t kSocksVersion = 5;
inline constexpr std::uint8_t kSocksMethodNone = 0;
inline constexpr std::uint8_t kSocksMethodPassword = 2;
inline constexpr std::uint8_t kSocksCmdConnect = 1;
inline constexpr std::uint8_t kSocksCmdUdpAssociate = 3;
inline constexpr std::uint8_t kSocksAddressIpv4 = 1;
inline constexpr std::uint8_t kSocksAddressName = 3;
inline constexpr std::uint8_t kSocksAddressIpv6 = 4;
// The SOCKS header in front of an IPv4 datagram to or from the relay.
inline constexpr std::size_t kSocksUdpIpv4Header = 10;

// 5, 2, 2, 0 when credentials are offered; 5, 1, 0 without.
ProxyBytes BuildSocksGreeting(bool withCredentials);
// 1, user length, user, password length, password; nothing when either is longer than 255
// bytes in UTF-8.
std::optional<ProxyBytes> BuildSocksAuth(const QString& user, const QString& password);
// 5, command, 0, 1, IPv4 address, port (both in network order as given).
ProxyBytes BuildSocksRequest(std::uint8_t command, in_addr address, std::uint16_t portNetOrder);

// The request answer: version, reply code, reserved, address type, then the bound address.
// The length of the whole answer from its first 5 bytes (for a name the 5th byte is its
// length); nothing for an unknown address type.
std::optional<std::size_t> SocksReplyLength(const std::uint8_t* data, std::size_t length);
struct SocksReply {
  std::uint8_t reply = 0xFF;
  std::uint8_t addressType = 0;
  in_addr address{};  // for an IPv4 answer
  std::uint16_t portNetOrder = 0;
};
// Parses a whole answer (SocksReplyLength bytes); nothing when short, the version is not 5 or
// the address type is unknown.
std::optional<SocksReply> ParseSocksReply(const std::uint8_t* data, std::size_t length);

// A datagram from the relay: its source and where its data starts.
struct SocksUdpDatagram {
  std::uint8_t addressType = 0;
  sockaddr_in source{};  // IPv4 datagrams only
  std::size_t dataOffset = 0;
};
// Strips the SOCKS UDP header: type 1 has its data after byte 10, type 3 after
// 4 + 1 + name length + 2; any other type, or a header longer than the datagram, is refused.
std::optional<SocksUdpDatagram> ParseSocksUdpHeader(const std::uint8_t* data, std::size_t length);
// The header for a datagram to the relay: 0, 0, 0, 1, IPv4 address, port.
ProxyBytes BuildSocksUdpHeader(in_addr address, std::uint16_t portNetOrder);

// "CONNECT host:port HTTP/1.1\r\nHost: host:port\r\n" [Proxy-Authorization: Basic ...] "\r\n".
std::string BuildHttpConnect(const std::string& host, int port, const QString* user,
                             const QString* password);
// The answer succeeds when it begins with "HTTP/", holds a line end and the character after
// its first blank is '2'.
bool IsHttpConnectAccepted(const std::uint8_t* data, std::size_t length);
