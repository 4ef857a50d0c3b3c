/*
 * Builds and checks the byte messages for reaching a server through a SOCKS5 or HTTP proxy;
 * sending, receiving and the order of the steps are left to the caller. For a SOCKS stream answer,
 * SocksReplyLength tells from the first bytes how many are needed, and ParseSocksReply then reads
 * the whole. Datagrams carry their own header, made by BuildSocksUdpHeader and measured by
 * ParseSocksUdpHeader. Addresses and ports stay in network order throughout, except the HTTP port,
 * which is printed as a decimal number.
 */
#include "SocksMessages.h"

#include <cstring>
#include <string_view>

#include "ByteOrder.h"

ProxyBytes BuildSocksGreeting(bool withCredentials) {
  if (withCredentials) return {kSocksVersion, 2, kSocksMethodPassword, kSocksMethodNone};
  return {kSocksVersion, 1, kSocksMethodNone};
}

std::optional<ProxyBytes> BuildSocksAuth(const QString& user, const QString& password) {
  const QByteArray u = user.toUtf8();
  const QByteArray p = password.toUtf8();
  // Each length travels in one byte. The limit counts UTF-8 bytes, not characters: 200 letters of
  // two bytes each make 400 and are refused.
  if (u.size() > 255 || p.size() > 255) return std::nullopt;
  // This leading 1 is the version of the password exchange, which is separate from kSocksVersion.
  ProxyBytes message = {1, static_cast<std::uint8_t>(u.size())};
  message.insert(message.end(), u.begin(), u.end());
  message.push_back(static_cast<std::uint8_t>(p.size()));
  message.insert(message.end(), p.begin(), p.end());
  return message;
}

ProxyBytes BuildSocksRequest(std::uint8_t command, in_addr address, std::uint16_t portNetOrder) {
  ProxyBytes message = {kSocksVersion, command, 0, kSocksAddressIpv4};
  // Address and port are already in network order in memory, so their bytes are copied as they
  // lie; converting them here would swap them on a little-endian machine.
  const auto* a = reinterpret_cast<const std::uint8_t*>(&address.s_addr);
  message.insert(message.end(), a, a + 4);
  const auto* p = reinterpret_cast<const std::uint8_t*>(&portNetOrder);
  message.insert(message.end(), p, p + 2);
  return message;
}

// Nothing is returned both for fewer than 5 bytes and for an unknown address type, so a caller
// that reads piece by piece must have 5 bytes before it takes this as a refusal.
std::optional<std::size_t> SocksReplyLength(const std::uint8_t* data, std::size_t length) {
  if (length < 5) return std::nullopt;
  switch (data[3]) {
    case kSocksAddressIpv4:
      return 4 + 4 + 2;
    case kSocksAddressName:
      // A name of 11 bytes gives 4 + 1 + 11 + 2 = 18: the fixed head, the length byte, the name
      // and the port.
      return 4 + 1 + std::size_t{data[4]} + 2;
    case kSocksAddressIpv6:
      return 4 + 16 + 2;
    default:
      return std::nullopt;
  }
}

std::optional<SocksReply> ParseSocksReply(const std::uint8_t* data, std::size_t length) {
  auto needed = SocksReplyLength(data, length);
  // A missing length is tested first; once there is one, at least 5 bytes are present and the
  // version byte can be read. The reply code is passed on, not judged.
  if (!needed || length < *needed || data[0] != kSocksVersion) return std::nullopt;
  SocksReply reply;
  reply.reply = data[1];
  reply.addressType = data[3];
  if (reply.addressType == kSocksAddressIpv4) std::memcpy(&reply.address.s_addr, data + 4, 4);
  // The port is the last two bytes for every address type, so it is found from the end. For a name
  // or IPv6 answer the address itself stays zero.
  std::memcpy(&reply.portNetOrder, data + *needed - 2, 2);
  return reply;
}

std::optional<SocksUdpDatagram> ParseSocksUdpHeader(const std::uint8_t* data, std::size_t length) {
  if (length < 4) return std::nullopt;
  SocksUdpDatagram datagram;
  datagram.addressType = data[3];
  if (datagram.addressType == kSocksAddressIpv4) {
    if (length < kSocksUdpIpv4Header) return std::nullopt;
    datagram.source.sin_family = AF_INET;
    std::memcpy(&datagram.source.sin_addr.s_addr, data + 4, 4);
    std::memcpy(&datagram.source.sin_port, data + 8, 2);
    datagram.dataOffset = kSocksUdpIpv4Header;
    return datagram;
  }
  if (datagram.addressType == kSocksAddressName) {
    if (length < 5) return std::nullopt;
    const std::size_t offset = 4 + 1 + std::size_t{data[4]} + 2;
    // A header that ends exactly at the datagram's end is accepted and means empty data. The
    // source stays unset for a name.
    if (offset > length) return std::nullopt;
    datagram.dataOffset = offset;
    return datagram;
  }
  return std::nullopt;
}

ProxyBytes BuildSocksUdpHeader(in_addr address, std::uint16_t portNetOrder) {
  // The request and the datagram header share their layout from the type byte on, so command 0 and
  // a cleared version byte are enough to turn one into the other.
  ProxyBytes header = BuildSocksRequest(0, address, portNetOrder);
  header[0] = 0;  // reserved, reserved, fragment 0, type 1
  return header;
}

std::string BuildHttpConnect(const std::string& host, int port, const QString* user,
                             const QString* password) {
  const std::string target = host + ":" + std::to_string(port);
  std::string request = "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n";
  // Credentials are sent only when both pointers are set; empty strings still produce the header.
  if (user != nullptr && password != nullptr) {
    const QByteArray credentials = (*user + u':' + *password).toUtf8();
    request += "Proxy-Authorization: Basic ";
    request += credentials.toBase64().toStdString();  // on one line, as a header must be
    request += "\r\n";
  }
  request += "\r\n";
  return request;
}

bool IsHttpConnectAccepted(const std::uint8_t* data, std::size_t length) {
  const std::string_view answer(reinterpret_cast<const char*>(data), length);
  // False also covers an answer whose first line has not fully arrived, so it does not by itself
  // mean that the proxy refused.
  if (!answer.starts_with("HTTP/") || answer.find("\r\n") == std::string_view::npos) return false;
  const std::size_t blank = answer.find(' ');
  // In "HTTP/1.1 200 OK" the character after the first blank is the 2 of the status, so any status
  // starting with 2 passes. The npos test comes first because npos + 1 would wrap to 0.
  return blank != std::string_view::npos && blank + 1 < answer.size() && answer[blank + 1] == '2';
}
