/*
 * Opens a way through a proxy and moves data over it. Open resolves the proxy and the destination,
 * creates the TCP socket and runs either the SOCKS5 or the HTTP CONNECT handshake; a failing step
 * goes through Fail, which closes the sockets again. After a connect, data flows over the TCP
 * socket itself; after a UDP association it flows as wrapped datagrams between m_udpSocket and
 * m_relay, while the TCP socket only keeps the association alive. The proxy and destination must
 * be set before Open.
 */
#include "SocksProxy.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <array>
#include <cstring>
#include <string>

#include "SocketIo.h"
#include "SocksMessages.h"

namespace {

// The longest HTTP CONNECT answer header read.
constexpr std::size_t kMaxHttpAnswer = 8192;

}  // namespace

CSocksProxy::~CSocksProxy() {
  Close();
}

int CSocksProxy::SetProxy(const QString& host, int port) {
  if (host.isEmpty() || port < 1 || port > 65535) return -1;
  m_proxyHost = host;
  m_proxyPort = port;
  // Credentials of an earlier proxy must not go to this one; SetProxyWithCredentials therefore
  // calls this first and fills them in afterwards.
  m_user.clear();
  m_password.clear();
  m_useCredentials = false;
  return 0;
}

int CSocksProxy::SetProxyWithCredentials(const QString& host, const QString& user,
                                         const QString& password, int port) {
  if (user.isEmpty() || password.isEmpty() || SetProxy(host, port) != 0) return -1;
  m_user = user;
  m_password = password;
  m_useCredentials = true;
  return 0;
}

void CSocksProxy::SetDestination(const QString& host) {
  m_destinationHost = host;
}

bool CSocksProxy::Fail(ProxyError error, const QString& text) {
  m_error = error;
  if (!text.isEmpty()) m_errorText = text;
  // A stop makes the step under way fail like a network error, so the wake-up descriptor is looked
  // at without waiting to report the true reason.
  if (m_wakeFd >= 0 && WaitForSocket(m_wakeFd, false, -1, 0) == WaitResult::kReady) {
    m_error = ProxyError::kStopped;  // the owner stopped the handshake
  }
  Close();
  return false;
}

bool CSocksProxy::SendBytes(const void* data, std::size_t length) {
  return SendAll(m_tcpSocket, data, length, m_wakeFd, kHandshakeTimeoutMs);
}

bool CSocksProxy::RecvBytes(void* buffer, std::size_t length) {
  return RecvExact(m_tcpSocket, buffer, length, m_wakeFd, kHandshakeTimeoutMs);
}

bool CSocksProxy::Open(Mode mode) {
  Close();
  m_error = ProxyError::kNone;
  m_errorText.clear();
  if (mode != kSocksConnect && mode != kSocksUdp && mode != kHttpConnect) {
    return Fail(ProxyError::kInvalidMode, QStringLiteral("Error Invalid Socks Version"));
  }
  m_mode = mode;
  // A host text "name:port" names its own port.
  QString host = m_proxyHost;
  const qsizetype colon = host.indexOf(u':');
  if (colon >= 0) {
    bool ok = false;
    const int port = host.mid(colon + 1).toInt(&ok);
    // Takes the place of the port given to SetProxy and stays in m_proxyPort: host:1080 set with
    // port 8080 connects to 1080.
    if (ok && port >= 1 && port <= 65535) m_proxyPort = port;
    host.truncate(colon);
  }
  auto proxy = MakeIpv4Address(host, static_cast<std::uint16_t>(m_proxyPort));
  if (!proxy) {
    return Fail(ProxyError::kResolveProxy,
                QStringLiteral("Error found resolving Socks host infor(socks)"));
  }
  // Needed in HTTP mode as well, although that handshake sends the host text: an unresolvable name
  // fails before any connection is made.
  auto destination = ResolveIpv4(m_destinationHost);
  if (!destination) {
    return Fail(ProxyError::kResolveDestination,
                QStringLiteral("Error found resolving Destination host infor(socks)"));
  }
  m_tcpSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_tcpSocket < 0) {
    return Fail(ProxyError::kSocketCreate, QStringLiteral("Error found Creation of Socket"));
  }
  return mode == kHttpConnect ? OpenHttp(*proxy) : OpenSocks(*proxy, *destination);
}

bool CSocksProxy::OpenSocks(const sockaddr_in& proxy, in_addr destination) {
  if (!ConnectSocket(m_tcpSocket, proxy, m_wakeFd, kHandshakeTimeoutMs)) {
    return Fail(ProxyError::kSendFailed);
  }
  const ProxyBytes greeting = BuildSocksGreeting(m_useCredentials);
  std::array<std::uint8_t, 2> answer{};
  if (!SendBytes(greeting.data(), greeting.size()) || !RecvBytes(answer.data(), answer.size())) {
    return Fail(ProxyError::kSendFailed);
  }
  if (answer[0] != kSocksVersion) return Fail(ProxyError::kBadVersion);
  if (answer[1] == kSocksMethodPassword) {
    if (!m_useCredentials) return Fail(ProxyError::kNoCredentials);
    auto auth = BuildSocksAuth(m_user, m_password);
    if (!auth) return Fail(ProxyError::kAuthRefused);
    if (!SendBytes(auth->data(), auth->size()) || !RecvBytes(answer.data(), answer.size())) {
      return Fail(ProxyError::kSendFailed);
    }
    // In the password answer the second byte is the status, and 0 means accepted.
    if (answer[1] != 0) return Fail(ProxyError::kAuthRefused);
  } else if (answer[1] != kSocksMethodNone) {
    return Fail(ProxyError::kNoMethod);
  }

  ProxyBytes request;
  if (m_mode == kSocksConnect) {
    request = BuildSocksRequest(kSocksCmdConnect, destination, htons(m_destinationPort));
  } else {
    // Bound to port 0 before the request, so that the system picks a port and the request can tell
    // the proxy where the datagrams will come from. local.sin_port is already in network order, so
    // it needs no htons.
    m_udpSocket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    socklen_t localLength = sizeof local;
    if (m_udpSocket < 0 || bind(m_udpSocket, reinterpret_cast<sockaddr*>(&local), sizeof local) ||
        getsockname(m_udpSocket, reinterpret_cast<sockaddr*>(&local), &localLength)) {
      return Fail(ProxyError::kSendFailed);
    }
    request = BuildSocksRequest(kSocksCmdUdpAssociate, in_addr{}, local.sin_port);
  }
  // The answer is read exactly, so that nothing the destination sends after it is lost.
  std::array<std::uint8_t, 4 + 1 + 255 + 2> reply{};
  // Five bytes reach just far enough to show the length: they include the address type and the
  // first address byte, which for a name is its length. An IPv4 reply has 4 + 4 + 2 = 10 bytes,
  // leaving 5 to read; a name of 11 characters gives 18, leaving 13.
  if (!SendBytes(request.data(), request.size()) || !RecvBytes(reply.data(), 5)) {
    return Fail(ProxyError::kSendFailed);
  }
  auto replyLength = SocksReplyLength(reply.data(), 5);
  if (!replyLength || !RecvBytes(reply.data() + 5, *replyLength - 5)) {
    return Fail(ProxyError::kSendFailed);
  }
  auto parsed = ParseSocksReply(reply.data(), *replyLength);
  // m_relay holds an IPv4 address, so an association with another address type cannot be used.
  if (!parsed || parsed->reply != 0 ||
      (m_mode == kSocksUdp && parsed->addressType != kSocksAddressIpv4)) {
    return Fail(ProxyError::kSendFailed);
  }
  m_relay.sin_family = AF_INET;
  // A relay bound to every address is reached at the proxy's own address.
  m_relay.sin_addr = parsed->address.s_addr != INADDR_ANY ? parsed->address : proxy.sin_addr;
  m_relay.sin_port = parsed->portNetOrder;
  m_relayAddress = Ipv4Text(parsed->address);
  m_relayPort = ntohs(parsed->portNetOrder);
  // The TCP socket stays open in UDP mode too, since a SOCKS5 association ends with the connection
  // that asked for it.
  return true;
}

bool CSocksProxy::OpenHttp(const sockaddr_in& proxy) {
  if (!ConnectSocket(m_tcpSocket, proxy, m_wakeFd, kHandshakeTimeoutMs)) {
    return Fail(ProxyError::kHttpConnectFailed);
  }
  const std::string request = BuildHttpConnect(m_destinationHost.toStdString(), m_destinationPort,
                                               m_useCredentials ? &m_user : nullptr,
                                               m_useCredentials ? &m_password : nullptr);
  if (!SendBytes(request.data(), request.size())) return Fail(ProxyError::kSendFailed);
  // The answer header is read byte by byte up to its empty line, so that nothing the
  // destination sends after it is lost.
  std::string answer;
  // Ends at either form of empty line. A failed read or 8192 bytes without one also leave the
  // loop, and the check below judges what has come.
  while (!answer.ends_with("\r\n\r\n") && !answer.ends_with("\n\n")) {
    char byte = 0;
    if (answer.size() >= kMaxHttpAnswer || !RecvBytes(&byte, 1)) break;
    answer.push_back(byte);
  }
  if (!IsHttpConnectAccepted(reinterpret_cast<const std::uint8_t*>(answer.data()), answer.size())) {
    return Fail(ProxyError::kHttpRefused);
  }
  return true;
}

long CSocksProxy::Send(const void* data, std::size_t length) {
  if (m_mode != kSocksUdp) {
    if (m_tcpSocket < 0 || !SendAll(m_tcpSocket, data, length, m_wakeFd, -1)) {
      m_error = ProxyError::kSendFailed;
      return -1;
    }
    return static_cast<long>(length);
  }
  auto destination = MakeIpv4Address(m_destinationHost, m_destinationPort);
  if (!destination) return -1;
  return SendDatagram(data, length, *destination);
}

// Puts the SOCKS header with the final destination before the data and sends both to the relay.
// The result counts only the data: 100 bytes travel as 110 with the 10-byte IPv4 header, and 100
// is returned.
long CSocksProxy::SendDatagram(const void* data, std::size_t length,
                               const sockaddr_in& destination) const {
  if (m_mode != kSocksUdp || m_udpSocket < 0) return -1;
  ProxyBytes datagram = BuildSocksUdpHeader(destination.sin_addr, destination.sin_port);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  datagram.insert(datagram.end(), bytes, bytes + length);
  const ssize_t sent = sendto(m_udpSocket, datagram.data(), datagram.size(), MSG_NOSIGNAL,
                              reinterpret_cast<const sockaddr*>(&m_relay), sizeof m_relay);
  if (sent < 0) return -1;
  return static_cast<long>(length);
}

long CSocksProxy::RecvFrom(void* buffer, std::size_t size, sockaddr_in* from, int timeoutMs) {
  if (m_mode != kSocksUdp) {
    if (m_tcpSocket < 0) return -1;
    return RecvWait(m_tcpSocket, buffer, size, m_wakeFd, timeoutMs);
  }
  if (m_udpSocket < 0) return -1;
  std::array<std::uint8_t, 4096> datagram{};
  for (;;) {
    sockaddr_in sender{};
    const long received =
        RecvFromWait(m_udpSocket, datagram.data(), datagram.size(), &sender, m_wakeFd, timeoutMs);
    if (received < 0) return -1;
    // Only the relay speaks on this socket; anything else, or a datagram whose header does
    // not fit, is skipped.
    if (sender.sin_addr.s_addr != m_relay.sin_addr.s_addr || sender.sin_port != m_relay.sin_port) {
      continue;
    }
    auto parsed = ParseSocksUdpHeader(datagram.data(), static_cast<std::size_t>(received));
    if (!parsed) continue;
    // With 110 bytes received and the data at offset 10, 100 bytes are left; a buffer of 60 gets
    // the first 60 and the rest is dropped.
    const std::size_t dataLength = static_cast<std::size_t>(received) - parsed->dataOffset;
    const std::size_t copied = std::min(dataLength, size);
    std::memcpy(buffer, datagram.data() + parsed->dataOffset, copied);
    if (from != nullptr) *from = parsed->source;
    return static_cast<long>(copied);
  }
}

// Closing the TCP socket also makes the proxy drop a UDP association. Calling it again does
// nothing, as both descriptors are then -1.
void CSocksProxy::Close() {
  CloseSocket(m_tcpSocket);
  CloseSocket(m_udpSocket);
}
