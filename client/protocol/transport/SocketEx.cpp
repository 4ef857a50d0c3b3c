/*
 * Runs a stream or datagram socket either directly on the system's calls or through CSocksProxy,
 * choosing by m_proxyKind, which Create copies from the settings. Create comes first; a stream
 * then needs Connect, and through a proxy it has no descriptor until Connect has opened the
 * tunnel. Sends and receives hold m_ioMutex shared, so one thread can send while another waits to
 * receive, whereas Create, Connect and Close hold it exclusively. Stop works without the lock: it
 * makes m_wakeFd readable, which ends a wait in progress, and the next Create clears it.
 */
#include "SocketEx.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <mutex>

#include "SocketIo.h"

CSocketEx::CSocketEx() {
  // Non-blocking, so that ClearStop's read returns at once when no stop is pending instead of
  // hanging Create.
  m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

CSocketEx::~CSocketEx() {
  Close();
  // Closed last, because Close still writes to it through Stop.
  if (m_wakeFd >= 0) close(m_wakeFd);
}

// Adds 1 to the eventfd's counter, which stays readable until ClearStop reads it, so waits that
// begin later end at once too. It takes no lock, since the thread to be woken may hold it.
void CSocketEx::Stop() {
  const std::uint64_t one = 1;
  if (m_wakeFd >= 0) {
    [[maybe_unused]] const ssize_t written = write(m_wakeFd, &one, sizeof one);
  }
}

bool CSocketEx::IsStopped() const {
  if (m_wakeFd < 0) return false;
  pollfd fd{m_wakeFd, POLLIN, 0};
  return poll(&fd, 1, 0) > 0;
}

// One read sets the counter back to 0 however many stops were added: after three calls of Stop it
// reads 3 and the descriptor is quiet again.
void CSocketEx::ClearStop() {
  std::uint64_t count = 0;
  if (m_wakeFd >= 0) {
    [[maybe_unused]] const ssize_t read = ::read(m_wakeFd, &count, sizeof count);
  }
}

bool CSocketEx::Create(int type) {
  return Create(type, GetProxySettings());
}

bool CSocketEx::Create(int type, const ProxySettings& proxy) {
  Close();
  std::unique_lock lock(m_ioMutex);
  // The Close above has set the stop signal; left set, it would end the new socket's first wait at
  // once.
  ClearStop();
  m_type = type;
  m_proxyKind = proxy.kind;
  m_proxyHost = proxy.host;
  m_proxyPort = proxy.port;
  m_proxyUser = proxy.user;
  m_proxyPassword = proxy.password;
  m_useCredentials = !proxy.user.isEmpty() && !proxy.password.isEmpty();
  m_proxy.SetWakeFd(m_wakeFd);
  if (m_proxyKind == ProxySettings::kHttp && type == kDatagram) {
    m_proxyKind = ProxySettings::kNone;  // UDP cannot go through HTTP CONNECT
  }
  if (m_proxyKind == ProxySettings::kNone) {
    m_socket = socket(AF_INET, (type == kStream ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, 0);
    return m_socket >= 0;
  }
  const int set = m_useCredentials ? m_proxy.SetProxyWithCredentials(m_proxyHost, m_proxyUser,
                                                                     m_proxyPassword, m_proxyPort)
                                   : m_proxy.SetProxy(m_proxyHost, m_proxyPort);
  if (set != 0) return false;
  // Open resolves a destination even for a UDP association, so it needs a text that resolves;
  // Connect puts the real one in for a stream.
  m_proxy.SetDestination(QStringLiteral("0.0.0.0"));
  if (m_proxyKind == ProxySettings::kSocks5 && type == kDatagram) {
    return m_proxy.Open(CSocksProxy::kSocksUdp);
  }
  // A proxied stream has no descriptor yet: Connect opens it. An unknown kind fails here.
  return m_proxyKind == ProxySettings::kSocks5 || m_proxyKind == ProxySettings::kHttp;
}

int CSocketEx::Connect(const sockaddr_in& address) {
  // The exclusive lock is held through the whole handshake, so a Close from another thread relies
  // on Stop to get it released.
  std::unique_lock lock(m_ioMutex);
  if (m_proxyKind == ProxySettings::kNone) {
    if (m_socket < 0) return -1;
    return ConnectSocket(m_socket, address, m_wakeFd, -1) ? 0 : -1;
  }
  if (m_type != kStream) return 0;  // the SOCKS5 relay's socket, which hears only the relay
  m_proxy.SetDestination(Ipv4Text(address.sin_addr));
  m_proxy.SetDestinationPort(ntohs(address.sin_port));
  const auto mode = m_proxyKind == ProxySettings::kSocks5 ? CSocksProxy::kSocksConnect
                                                          : CSocksProxy::kHttpConnect;
  return m_proxy.Open(mode) ? 0 : -1;
}

long CSocketEx::SendTo(const void* data, std::size_t length, const sockaddr_in& address) {
  std::shared_lock lock(m_ioMutex);
  if (m_proxyKind == ProxySettings::kNone) {
    if (m_socket < 0) return -1;
    return sendto(m_socket, data, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address),
                  sizeof address);
  }
  if (m_type == kStream) return m_proxy.Send(data, length);
  return m_proxy.SendDatagram(data, length, address);
}

std::size_t CSocketEx::SendToEach(std::span<const DatagramTo> datagrams) {
  std::shared_lock lock(m_ioMutex);
  if (m_proxyKind != ProxySettings::kNone) {
    std::size_t sent = 0;
    for (const DatagramTo& datagram : datagrams) {
      if (m_proxy.SendDatagram(datagram.data, datagram.length, datagram.to) < 0) break;
      ++sent;
    }
    return sent;
  }
  if (m_socket < 0) return 0;
  constexpr std::size_t kBatch = 64;
  std::array<iovec, kBatch> pieces;
  std::array<mmsghdr, kBatch> messages;
  std::size_t sent = 0;
  // The system may take fewer than offered, and the next batch starts behind the last one sent:
  // 150 datagrams go as 64, 64 and 22, but if the first call takes only 40, the second offers
  // numbers 41 to 104.
  while (sent < datagrams.size()) {
    const std::size_t count = std::min(kBatch, datagrams.size() - sent);
    for (std::size_t i = 0; i < count; ++i) {
      const DatagramTo& datagram = datagrams[sent + i];
      pieces[i] = {const_cast<void*>(datagram.data), datagram.length};
      messages[i] = {};
      messages[i].msg_hdr.msg_name = const_cast<sockaddr_in*>(&datagram.to);
      messages[i].msg_hdr.msg_namelen = sizeof datagram.to;
      messages[i].msg_hdr.msg_iov = &pieces[i];
      messages[i].msg_hdr.msg_iovlen = 1;
    }
    const int went = sendmmsg(m_socket, messages.data(), static_cast<unsigned>(count), MSG_NOSIGNAL);
    if (went < 0 && errno == EINTR) continue;
    if (went <= 0) break;
    sent += static_cast<std::size_t>(went);
  }
  return sent;
}

long CSocketEx::Send(const void* data, std::size_t length) {
  std::shared_lock lock(m_ioMutex);
  if (m_proxyKind == ProxySettings::kNone) {
    if (m_socket < 0 || !SendAll(m_socket, data, length, m_wakeFd, -1)) return -1;
    return static_cast<long>(length);
  }
  return m_proxy.Send(data, length);
}

long CSocketEx::RecvFrom(void* buffer, std::size_t size, sockaddr_in* from) {
  std::shared_lock lock(m_ioMutex);
  if (m_proxyKind != ProxySettings::kNone) return m_proxy.RecvFrom(buffer, size, from, TimeoutMs());
  if (m_socket < 0) return -1;
  return RecvFromWait(m_socket, buffer, size, from, m_wakeFd, TimeoutMs());
}

// The plain path does not look at the stop signal, so waiting datagrams can still be fetched after
// Stop; the proxied path passes a wait of 0 ms.
long CSocketEx::RecvWaiting(void* buffer, std::size_t size, sockaddr_in* from) {
  std::shared_lock lock(m_ioMutex);
  if (m_proxyKind != ProxySettings::kNone) return m_proxy.RecvFrom(buffer, size, from, 0);
  if (m_socket < 0) return -1;
  for (;;) {
    socklen_t length = sizeof(sockaddr_in);
    const ssize_t received = recvfrom(m_socket, buffer, size, MSG_DONTWAIT,
                                      reinterpret_cast<sockaddr*>(from), from ? &length : nullptr);
    if (received < 0 && errno == EINTR) continue;
    return received;
  }
}

int CSocketEx::WaitReadable(int timeoutMs) {
  std::shared_lock lock(m_ioMutex);
  const int fd = Handle();
  if (fd < 0) return -1;
  switch (WaitForSocket(fd, false, m_wakeFd, timeoutMs)) {
    case WaitResult::kReady:
      return 1;
    case WaitResult::kTimeout:
      return 0;
    case WaitResult::kWoken:
    case WaitResult::kError:
      return -1;
  }
  return -1;
}

int CSocketEx::Handle() const {
  // The result is -1 for a proxied stream before Connect, which makes Bind, SetNonBlocking and
  // SetRecvTimeout fail until then.
  if (m_proxyKind == ProxySettings::kNone) return m_socket;
  return m_type == kStream ? m_proxy.TcpSocket() : m_proxy.UdpSocket();
}

bool CSocketEx::IsOpen() const {
  return Handle() >= 0;
}

int CSocketEx::Bind(const sockaddr_in& address) {
  std::unique_lock lock(m_ioMutex);
  const int fd = Handle();
  if (fd < 0) return -1;
  return bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

int CSocketEx::SetNonBlocking(bool nonBlocking) {
  std::unique_lock lock(m_ioMutex);
  const int fd = Handle();
  if (fd < 0) return -1;
  const int flags = fcntl(fd, F_GETFL, 0);
  if (flags < 0) return -1;
  return fcntl(fd, F_SETFL, nonBlocking ? flags | O_NONBLOCK : flags & ~O_NONBLOCK);
}

int CSocketEx::SetRecvTimeout(int milliseconds) {
  std::unique_lock lock(m_ioMutex);
  if (Handle() < 0) return -1;
  m_recvTimeoutMs = milliseconds;
  return 0;
}

std::uint16_t CSocketEx::LocalPort() const {
  sockaddr_in local{};
  socklen_t length = sizeof local;
  const int fd = Handle();
  if (fd < 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) return 0;
  return ntohs(local.sin_port);
}

void CSocketEx::Close() {
  Stop();  // a receive blocked on another thread returns and releases the lock
  std::unique_lock lock(m_ioMutex);
  CloseLocked();
}

// The caller holds m_ioMutex exclusively. The time-out goes back to none, so it has to be set
// again after each Create.
void CSocketEx::CloseLocked() {
  if (m_socket >= 0) shutdown(m_socket, SHUT_RDWR);
  CloseSocket(m_socket);
  m_proxy.Close();
  m_recvTimeoutMs = 0;
}
