#pragma once
// Connections through a proxy for CSocketEx: a TCP connection through a SOCKS5 proxy
// (CONNECT), a UDP association through a SOCKS5 proxy (UDP ASSOCIATE, with the SOCKS header
// on every datagram), or a TCP connection through an HTTP proxy (CONNECT). User name and
// password go by RFC 1929 (SOCKS5) or Basic authorisation (HTTP) when both are set.
//
// Open reports success or failure by its result; the sockets are read through TcpSocket() and
// UdpSocket(), the reason of a failure through Error() and ErrorText().

#include <netinet/in.h>

#include <QString>

#include <cstddef>
#include <cstdint>

enum class ProxyError : int {
  kNone = 0,
  kSendFailed = 2,         // a send, a receive or the request failed
  kNoMethod = 4,           // the proxy offered no usable authentication method
  kAuthRefused = 5,        // user name and password refused
  kNoCredentials = 6,      // the proxy asked for credentials that are not configured
  kHttpConnectFailed = 8,  // the TCP connection to the HTTP proxy failed
  kHttpRefused = 9,        // the HTTP proxy refused or garbled the CONNECT answer
  kBadVersion = 10050,     // the greeting answer's version is not 5
  kResolveProxy = -1,      // "Error found resolving Socks host infor(socks)"
  kResolveDestination = -2,
  kSocketCreate = -3,
  kInvalidMode = -4,
  kStopped = -5,  // woken by the owner's stop
};

class CSocksProxy {
 public:
  enum Mode { kSocksConnect = 1, kSocksUdp = 3, kHttpConnect = 4 };

  CSocksProxy() = default;
  virtual ~CSocksProxy();
  CSocksProxy(const CSocksProxy&) = delete;
  CSocksProxy& operator=(const CSocksProxy&) = delete;

  // 0, or -1 when the host is empty, the port outside 1..65535, or (with credentials) the
  // user or the password empty.
  int SetProxy(const QString& host, int port);
  int SetProxyWithCredentials(const QString& host, const QString& user, const QString& password,
                              int port);
  void SetDestination(const QString& host);
  void SetDestinationPort(std::uint16_t port) { m_destinationPort = port; }
  // An eventfd of the owner that ends every wait at once when readable (-1: none).
  void SetWakeFd(int wakeFd) { m_wakeFd = wakeFd; }
  // The limit of each wait of the handshake.
  static constexpr int kHandshakeTimeoutMs = 30000;

  // Opens the connection; true on success.
  bool Open(Mode mode);
  // Sends on the TCP connection (modes 1 and 4) or one datagram to the relay (mode 3) with the
  // SOCKS header for the destination; bytes sent or -1.
  long Send(const void* data, std::size_t length);
  // Mode 3: sends one datagram for the given destination through the relay; bytes sent or -1.
  // Changes nothing in the object, so several threads may send at once.
  long SendDatagram(const void* data, std::size_t length, const sockaddr_in& destination) const;
  // Receives on the TCP connection, or one datagram from the relay without its header (with
  // its source in *from when given); bytes or -1 (a malformed datagram gives -1).
  long RecvFrom(void* buffer, std::size_t size, sockaddr_in* from, int timeoutMs = -1);
  void Close();

  int TcpSocket() const { return m_tcpSocket; }
  int UdpSocket() const { return m_udpSocket; }
  Mode CurrentMode() const { return m_mode; }
  ProxyError Error() const { return m_error; }
  QString ErrorText() const { return m_errorText; }
  QString RelayAddress() const { return m_relayAddress; }
  std::uint16_t RelayPort() const { return m_relayPort; }
  int ProxyPort() const { return m_proxyPort; }

 private:
  bool Fail(ProxyError error, const QString& text = {});
  bool OpenSocks(const sockaddr_in& proxy, in_addr destination);
  bool OpenHttp(const sockaddr_in& proxy);
  bool SendBytes(const void* data, std::size_t length);
  bool RecvBytes(void* buffer, std::size_t length);

  int m_tcpSocket = -1;
  int m_udpSocket = -1;
  int m_wakeFd = -1;
  QString m_relayAddress;
  std::uint16_t m_relayPort = 0;
  sockaddr_in m_relay{};
  QString m_proxyHost;
  int m_proxyPort = 0;
  QString m_user;
  QString m_password;
  bool m_useCredentials = false;
  QString m_destinationHost;
  std::uint16_t m_destinationPort = 0;
  Mode m_mode = kSocksConnect;
  ProxyError m_error = ProxyError::kNone;
  QString m_errorText;
};
