#include "TcpRendezvous.h"

#include <chrono>
#include <string>
#include <thread>

#include "Log.h"
#include "PeerLink.h"
#include "PeerRendezvousLines.h"
#include "SocketEx.h"
#include "TransferLimits.h"

namespace {

constexpr int kRegistrationCopies = 5;
constexpr auto kRegistrationGap = std::chrono::milliseconds(10);
// Each receive takes at most this many bytes, so nothing after the line is read.
constexpr std::size_t kReadPiece = 3;

// Waits for the socket to become readable, then receives at most three bytes onto text: the
// count, 0 or less on a closed connection, a failed wait or a time-out.
long ReadRelayBytes(CSocketEx& socket, std::string& text, int waitMs) {
  if (socket.WaitReadable(waitMs) <= 0) return 0;
  char piece[kReadPiece];
  const long count = socket.RecvFrom(piece, sizeof piece);
  if (count > 0) text.append(piece, static_cast<std::size_t>(count));
  return count;
}

// Reads until the text begins with the greeting; a text that can no longer become it fails at
// once.
bool WaitConnectSuccess(CSocketEx& socket, int waitMs) {
  std::string text;
  while (!text.starts_with(kRendezvousGreeting)) {
    if (!kRendezvousGreeting.starts_with(text) || ReadRelayBytes(socket, text, waitMs) <= 0)
      return false;
  }
  return true;
}

// Reads onto text until it holds CR LF, for at most waitMs in all.
bool ReadReplyLine(std::string& text, CSocketEx& socket, int waitMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (text.find("\r\n") == std::string::npos) {
    if (text.size() >= kRendezvousLineLimit || ReadRelayBytes(socket, text, waitMs) <= 0 ||
        std::chrono::steady_clock::now() >= end)
      return false;
  }
  return true;
}

// The TCP socket is woken by the transfer's cancel while it lives; the link's own socket again
// afterwards.
class CancelWakes {
 public:
  CancelWakes(PeerLink& link, CSocketEx& socket) : m_link(link) { m_link.WakeOnCancel(&socket); }
  ~CancelWakes() { m_link.WakeOnCancel(nullptr); }
  CancelWakes(const CancelWakes&) = delete;
  CancelWakes& operator=(const CancelWakes&) = delete;

 private:
  PeerLink& m_link;
};

}  // namespace

std::optional<PeerAddresses> RendezvousOverTcp(PeerLink& link, const PeerRegistration& registration,
                                               const DirectTransferAddress& server,
                                               const std::function<void(const QString&)>& fail) {
  const int waitMs = GetTransferLimits().rendezvousMs;
  const auto datagram = BuildPeerRegistration(registration);
  const sockaddr_in udp = Ipv4Address(server.address, server.udpPort);
  for (int copy = 0; copy < kRegistrationCopies; ++copy) {
    if (copy > 0) std::this_thread::sleep_for(kRegistrationGap);
    link.SendTo(datagram, udp);
  }
  const std::string line = BuildConnectFileIpLine(registration);
  CSocketEx tcp;
  if (!tcp.Create(CSocketEx::kStream)) {
    fail(QStringLiteral("创建tcpScoket失败"));
    LogError(__FILE__, __LINE__, u"创建tcpScoket失败\r\n");
    return std::nullopt;
  }
  const CancelWakes wakes(link, tcp);
  if (link.IsCancelled()) return std::nullopt;
  if (tcp.Connect(Ipv4Address(server.address, server.tcpPort)) != 0) {
    if (link.IsCancelled()) return std::nullopt;
    LogError(__FILE__, __LINE__, u"%s -- 文件传输tcp连接\r\n", GetLastErrorText());
    fail(QStringLiteral("连接服务器失败"));
    return std::nullopt;
  }
  if (!WaitConnectSuccess(tcp, waitMs)) {
    if (link.IsCancelled()) return std::nullopt;
    LogError(__FILE__, __LINE__, u"%s -- 文件传输tc获取登录连接\r\n", GetLastErrorText());
    fail(QStringLiteral("获取登录连接失败"));
    LogError(__FILE__, __LINE__, u"获取登录连接失败\r\n");
    return std::nullopt;
  }
  std::string reply;
  // A failed send is logged; the reply then fails to come.
  if (tcp.Send(line.data(), line.size()) != static_cast<long>(line.size()))
    LogError(__FILE__, __LINE__, u"%s\r\n", GetLastErrorText());
  if (!ReadReplyLine(reply, tcp, waitMs)) {
    if (link.IsCancelled()) return std::nullopt;
    fail(QStringLiteral("获取连接地址失败"));
    LogError(__FILE__, __LINE__, u"获取连接地址失败\r\n");
    return std::nullopt;
  }
  LogError(__FILE__, __LINE__, u"%s\r\n",
           QString::fromLatin1(reply.data(), static_cast<qsizetype>(reply.size())).trimmed());
  const auto peer = ReadRendezvousReply(reply);
  if (!peer) {
    fail(QStringLiteral("获取数据不足"));
    LogError(__FILE__, __LINE__, u"获取数据不足\r\n");
    return std::nullopt;
  }
  return peer;
}
