/*
 * Runs the receiving side of a TCP session: prepare the sign-in, connect, log in, start the
 * process thread, then read packets until a stop, a deleted account or a read error. The order
 * matters, since OnSignedIn gets the process thread before the first packet is read. A failed
 * connect or login closes the connection and posts a failure text unless a stop was requested.
 */
#include "TcpRecvThread.h"

#include <array>
#include <cerrno>

#include "ByteOrder.h"
#include "Log.h"
#include "ProxySettings.h"
#include "SignInValues.h"
#include "TcpCommunicate.h"
#include "TcpProcessThread.h"

CTCPRecvThread::CTCPRecvThread() : CRecvThread(std::make_shared<CTcpCommunicate>()) {}

CTCPRecvThread::~CTCPRecvThread() {
  // The thread has to end while this class's overrides still exist, since Run belongs to it.
  StopAndWait();
}

void CTCPRecvThread::SendAck(const SMessagePacket&, const sockaddr_in*) {}

void CTCPRecvThread::Run() {
  if (!PrepareSignIn(1)) return;
  auto& tcp = static_cast<CTcpCommunicate&>(*m_communicate);
  if (!tcp.Connect() || !tcp.MainSocket().IsOpen()) {
    if (!m_bStop) {
      const CSocketEx& socket = tcp.MainSocket();
      // An HTTP proxy with the error kHttpRefused is excepted, so the user then gets the server
      // timeout text instead of the proxy text.
      const bool proxyFailed = socket.ProxyKind() != ProxySettings::kNone &&
                               !(socket.ProxyKind() == ProxySettings::kHttp &&
                                 socket.Proxy().Error() == ProxyError::kHttpRefused);
      ConnectionState = 4;
      PostFailure(static_cast<WPARAM>(LoginResultCode.load()),
                  proxyFailed
                      ? QStringLiteral("连接代理服务器失败，请检查服务器地址或端口设置是否正确！")
                      : QStringLiteral("登录失败，连接服务器超时！"));
    }
    tcp.Close();
    return;
  }
  if (!tcp.Login(m_status)) {
    if (!m_bStop) {
      ConnectionState = 4;
      PostFailure(static_cast<WPARAM>(LoginResultCode.load()), tcp.GetErrorText());
    }
    tcp.Close();
    return;
  }
  OnSignedIn(std::make_unique<CTcpProcessThread>(m_communicate));
  ReadStream();
  // The pair ends together.
  static_cast<CTcpProcessThread&>(*m_process).OnReceiveEnded();
}

void CTCPRecvThread::ReadStream() {
  auto& tcp = static_cast<CTcpCommunicate&>(*m_communicate);
  std::array<std::uint8_t, kMaxTcpPacket> packet{};
  while (!m_bStop && !AccountDeletedFlag) {
    const long length = tcp.ReadPacket(packet.data());
    if (length == 0) continue;  // 30 seconds without data
    if (length < 0) {
      // errno is tested before another call can change it; EINTR or a requested stop passes false.
      LogLastReceive(errno != EINTR && !m_bStop);
      LogHeldBackRefusals();
      return;
    }
    PacketError error = PacketError::kNone;
    const auto header = DecodePacket(packet.data(), static_cast<std::size_t>(length), &error);
    if (!header) {
      // A packet that fails to decode is logged and skipped, and reading goes on with the next
      // one.
      LogRefusal(error, __FILE__, __LINE__);
      continue;
    }
    OnPacket(packet.data(), *header, nullptr);
  }
  LogHeldBackRefusals();
  if (m_bStop) LogError(__FILE__, __LINE__, u"stop running\r\n");
}
