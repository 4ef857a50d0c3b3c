#pragma once
// The one socket type of the connection code: a socket that transparently goes through the
// configured proxy. Every operation works on the plain socket or delegates to the embedded
// CSocksProxy, by the proxy kind copied at creation. The socket in use is the plain socket
// without a proxy, the proxy's TCP connection for a stream socket through a proxy, and the
// relay's UDP socket for a datagram socket through SOCKS5.
//
// Every wait (receive, connect, proxy handshake) also watches a wake-up eventfd: Stop(), from
// any thread, ends a blocked receive at once and makes later waits fail at once until the
// next Create. Close() may be called from another thread while a receive is blocked: it
// stops first and closes the descriptors only after the receive has returned.

#include <netinet/in.h>

#include <QString>

#include <cstddef>
#include <cstdint>
#include <shared_mutex>
#include <span>

#include "ProxySettings.h"
#include "SocksProxy.h"

// One datagram of a batch and where it goes.
struct DatagramTo {
  const void* data = nullptr;
  std::size_t length = 0;
  sockaddr_in to{};
};

class CSocketEx {
 public:
  static constexpr int kStream = 1;
  static constexpr int kDatagram = 2;

  CSocketEx();
  ~CSocketEx();
  CSocketEx(const CSocketEx&) = delete;
  CSocketEx& operator=(const CSocketEx&) = delete;

  // Creates the socket with the program's proxy settings (GetProxySettings), or with the
  // given ones. A SOCKS5 datagram socket opens its UDP association here; an HTTP proxy
  // cannot carry datagrams, so a datagram socket then goes without it. A stream socket through
  // a proxy is connected by Connect. False on failure (ProxyError() tells the proxy's reason).
  [[nodiscard]] bool Create(int type);
  [[nodiscard]] bool Create(int type, const ProxySettings& proxy);

  // Connects a stream socket (through the proxy when one is set): 0, or -1. A datagram socket
  // without a proxy is connected to its one peer: the system then delivers only that peer's
  // datagrams and gives the socket the local address of the interface that reaches the peer.
  // Through the SOCKS5 relay a datagram socket takes datagrams from the relay alone anyway, and
  // this only returns 0.
  [[nodiscard]] int Connect(const sockaddr_in& address);
  // Sends a datagram (through the relay with SOCKS5); bytes sent or -1.
  [[nodiscard]] long SendTo(const void* data, std::size_t length, const sockaddr_in& address);
  // Sends datagrams in order, each to its address, in as few system calls as the system takes
  // (one by one through a proxy): how many went, counting from the first.
  [[nodiscard]] std::size_t SendToEach(std::span<const DatagramTo> datagrams);
  // Sends all bytes on a stream socket (through the proxy's connection); bytes sent or -1.
  [[nodiscard]] long Send(const void* data, std::size_t length);
  // Receives one datagram (its sender in *from) or the next bytes of a stream; bytes, 0 when
  // a stream ended, -1 on failure, on the receive time-out (errno EAGAIN) or when stopped
  // (errno EINTR).
  [[nodiscard]] long RecvFrom(void* buffer, std::size_t size, sockaddr_in* from = nullptr);
  // Receives a datagram that is already waiting, without waiting: bytes, or -1 (errno EAGAIN
  // when none waits).
  [[nodiscard]] long RecvWaiting(void* buffer, std::size_t size, sockaddr_in* from);
  // Waits until the socket in use is readable: 1, 0 on time-out, -1 on failure or stop.
  [[nodiscard]] int WaitReadable(int timeoutMs);
  // The wait of the version query: one second.
  [[nodiscard]] int WaitReadable() { return WaitReadable(1000); }

  bool IsOpen() const;
  [[nodiscard]] int Bind(const sockaddr_in& address);
  [[nodiscard]] int SetNonBlocking(bool nonBlocking);
  // The receive time-out of RecvFrom (0: none).
  [[nodiscard]] int SetRecvTimeout(int milliseconds);
  void Close();

  // Ends a blocked wait at once; thread-safe.
  void Stop();
  bool IsStopped() const;

  // The socket in use (-1 when none).
  int Handle() const;
  int ProxyKind() const { return m_proxyKind; }
  int Type() const { return m_type; }
  const CSocksProxy& Proxy() const { return m_proxy; }
  // The local address of the plain socket (after Bind or a send).
  std::uint16_t LocalPort() const;

 private:
  void CloseLocked();
  void ClearStop();
  int TimeoutMs() const { return m_recvTimeoutMs > 0 ? m_recvTimeoutMs : -1; }

  int m_socket = -1;
  CSocksProxy m_proxy;
  int m_proxyKind = ProxySettings::kNone;
  bool m_useCredentials = false;
  int m_type = kDatagram;
  QString m_proxyHost;
  int m_proxyPort = 0;
  QString m_proxyUser;
  QString m_proxyPassword;
  int m_recvTimeoutMs = 0;
  int m_wakeFd = -1;
  mutable std::shared_mutex m_ioMutex;
};
