/*
 * Runs the TCP login connection: connect, await the greeting, then exchange packets. Incoming
 * bytes gather in m_stream, where m_readOffset to m_fill marks what is received but not yet handed
 * out; ReadSome appends at m_fill and ReadPacket consumes from m_readOffset. Connect must succeed
 * before Login, because bytes that arrive behind the greeting are kept as the start of the first
 * packet. Login sends one request and waits for one packet as its reply.
 */
#include "TcpCommunicate.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "Log.h"
#include "ProxySettings.h"
#include "SignInValues.h"

namespace {
constexpr int kReadWaitMs = 30000;
constexpr std::string_view kGreeting = "connect success\r\n";
}  // namespace

bool CTcpCommunicate::Connect() {
  // A new connection must not see bytes left over from the previous stream, so the buffer state is
  // reset before the socket is created.
  m_fill = 0;
  m_readOffset = 0;
  m_stream.fill(0);
  if (!m_socket.Create(CSocketEx::kStream) || IsAborted()) return false;
  if (m_socket.Connect(Servers().tcpLogin.SocketAddress()) != 0) return false;
  if (!m_socket.IsOpen()) return false;
  return WaitConnectSuccess();
}

// The greeting may arrive in pieces, so it is compared only once 17 bytes are collected. Reads of
// 10 and 27 bytes give 37, of which the last 20 go back to the front of m_stream with m_fill = 20.
// A time-out counts as failure, and the 30 seconds apply to each read, not to the whole wait.
bool CTcpCommunicate::WaitConnectSuccess() {
  std::string collected;
  for (;;) {
    m_fill = 0;
    m_readOffset = 0;
    const long received = ReadSome();
    if (received <= 0) return false;
    collected.append(reinterpret_cast<const char*>(m_stream.data()), m_fill);
    if (collected.size() >= kGreeting.size()) {
      if (collected.compare(0, kGreeting.size(), kGreeting) != 0) return false;
      // Bytes after the greeting belong to the first packet.
      const std::size_t rest = collected.size() - kGreeting.size();
      if (rest > m_stream.size()) return false;
      std::memcpy(m_stream.data(), collected.data() + kGreeting.size(), rest);
      m_fill = rest;
      m_readOffset = 0;
      return true;
    }
  }
}

// Callers must leave free space behind m_fill. An end of stream becomes -1 here, so that 0 means a
// time-out and nothing else.
long CTcpCommunicate::ReadSome() {
  const int ready = m_socket.WaitReadable(kReadWaitMs);
  if (ready == 0) return 0;
  if (ready < 0) {
    LogError(__FILE__, __LINE__, u"Read  error %s\r\n", GetLastErrorText());
    return -1;
  }
  const long received = m_socket.RecvFrom(m_stream.data() + m_fill, m_stream.size() - m_fill);
  if (received <= 0) {
    LogError(__FILE__, __LINE__, u"Read  error %s\r\n", GetLastErrorText());
    return -1;
  }
  m_fill += static_cast<std::size_t>(received);
  return received;
}

// Packets already buffered are handed out before the socket is touched, so several that came in
// one receive need no further wait.
long CTcpCommunicate::ReadPacket(std::uint8_t* destination) {
  for (;;) {
    const TcpFrame frame = FindTcpFrame(m_stream.data() + m_readOffset, m_fill - m_readOffset);
    if (frame.status == TcpFrame::kBad) {
      LogError(__FILE__, __LINE__, u"message recv error\r\n");
      return -1;
    }
    if (frame.status == TcpFrame::kComplete) {
      std::memcpy(destination, m_stream.data() + m_readOffset, frame.packetLength);
      m_readOffset += frame.frameLength;
      return static_cast<long>(frame.packetLength);
    }
    // The unread rest moves to the front to free the space behind it; memmove because the two
    // ranges may overlap. With m_fill 100 and m_readOffset 84, 16 bytes move and m_fill becomes
    // 16.
    std::memmove(m_stream.data(), m_stream.data() + m_readOffset, m_fill - m_readOffset);
    m_fill -= m_readOffset;
    m_readOffset = 0;
    const long received = ReadSome();
    // After a time-out the partial frame stays buffered, and the next call continues with it.
    if (received <= 0) return received;
  }
}

// Packet and CR LF go out in a single Send. A 40-byte packet sends 42 bytes and returns 40; a
// partial send counts as failure.
long CTcpCommunicate::SendPacket(const std::uint8_t* packet, std::size_t length) {
  std::vector<std::uint8_t> framed(packet, packet + length);
  framed.push_back(0x0D);
  framed.push_back(0x0A);
  return m_socket.Send(framed.data(), framed.size()) == static_cast<long>(framed.size())
             ? static_cast<long>(length)
             : -1;
}

void CTcpCommunicate::Close() {
  m_socket.Close();
}

bool CTcpCommunicate::Login(std::uint32_t status) {
  const auto request = BuildLogin(status, 1, false);
  if (!request) return false;
  if (SendPacket(request->data(), request->size()) < 0)
    LogError(__FILE__, __LINE__, u"login request not sent (errno %d)\r\n", errno);
  if (ConnectionState == 0 || IsAborted()) {
    SetErrorText({});
    return false;
  }
  // ReadPacket does not know the size of its destination, so the reply must have room for the
  // largest packet.
  std::array<std::uint8_t, kMaxTcpPacket> reply{};
  const long length = ReadPacket(reply.data());
  if (length < 0) {
    SetErrorText(QStringLiteral("登录失败，连接服务器超时！"));
    return false;
  }
  const auto parsed = ParseLoginReply(reply.data(), static_cast<std::size_t>(length));
  if (!parsed) {
    LoginResultCode = 998;
    SetErrorText(QStringLiteral("登录失败！"));
    return false;
  }
  return OnLoginReply(*parsed);
}
