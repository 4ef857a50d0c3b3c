/*
 * Runs a QR-code sign-in over UDP in two stages, with m_socket created anew for each.
 * LocateQrServer first asks the route servers for the QR-code server and fills m_server, on which
 * SendToServer and the sender check in OnDatagram depend. Run then waits for datagrams and looks
 * at its timers in turns, while OnDatagram acknowledges accepted packets and turns them into
 * messages for the window. m_waitingForCode and m_codeShown link the two: OnDatagram changes them
 * as packets come, and the timers act on them.
 */
#include "QRcodeLoginThread.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "Communicate.h"
#include "ConnectionClock.h"
#include "ConnectionMessages.h"
#include "Log.h"
#include "Md5.h"
#include "MessagePacket.h"
#include "PacketBuilder.h"
#include "ProfileIni.h"
#include "ProxySettings.h"
#include "Wnd.h"

namespace {

// Counted from m_start, which Run sets once, so finding the server and getting the first code
// share it: 6 seconds spent on the search leave about 4 for the code. The tests use >, so 9999 ms
// still passes and 10000 does not.
constexpr std::uint64_t kCodeDeadlineMs = 9999;
constexpr std::uint64_t kCodeLifetimeMs = 120001;
constexpr std::uint64_t kHeartbeatMs = 30000;
// The longest wait of one turn in Run. The timers are looked at only between waits, so without
// traffic a timeout or heartbeat can come up to about 2 seconds late.
constexpr int kWaitMs = 2000;

// Put together byte by byte, so the machine's byte order and alignment do not matter: bytes 1, 2,
// 0, 0 give 1 + 2 * 256 = 513.
std::uint32_t LoadU32LE(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}

// length must be at least 12, since the four fields are written without a check, and at most 65535
// to fit the 16-bit length field. What follows the header stays zero until the caller fills it.
std::vector<std::uint8_t> Header(std::size_t length, std::uint16_t command, std::uint32_t seq,
                                 std::uint32_t userId) {
  std::vector<std::uint8_t> packet(length, 0);
  StoreU16BE(packet.data(), static_cast<std::uint16_t>(length));
  StoreU16BE(packet.data() + 2, command);
  StoreU32BE(packet.data() + 4, seq);
  StoreU32BE(packet.data() + 8, userId);
  return packet;
}

}  // namespace

std::optional<ServerEndpoint> ParseQrLocatorAnswer(const std::uint8_t* data, std::size_t length) {
  if (length != kQrLocatorAnswerSize) return std::nullopt;
  return ServerEndpoint{LoadU32LE(data + 8),
                        static_cast<std::uint16_t>(data[48] | (data[49] << 8))};
}

std::optional<QrServerPacket> ReadQrServerPacket(const std::uint8_t* data, std::size_t length) {
  const auto header = DecodeHeader(data, length);
  if (!header || header->mLen != length) return std::nullopt;
  QrServerPacket packet;
  packet.command = header->mCmd;
  packet.seqNum = header->mSeqNum;
  packet.userId = header->mUserId;
  if (length >= 16) packet.result = LoadU32BE(data + 12);
  if (packet.command == CMDG_QR_CODE && length >= 16) {
    const auto* text = data + 16;
    const auto* nul = static_cast<const std::uint8_t*>(std::memchr(text, 0, length - 16));
    // Without a NUL the text runs to the end of the datagram. At exactly 16 bytes the search
    // covers nothing, memchr returns null and the code is empty.
    const std::size_t textLength =
        nul != nullptr ? static_cast<std::size_t>(nul - text) : length - 16;
    packet.code =
        QString::fromUtf8(reinterpret_cast<const char*>(text), static_cast<qsizetype>(textLength));
    // The array starts zeroed, so a 5-byte code leaves 6 zero bytes after it; a longer code is cut
    // to 11 bytes.
    std::memcpy(packet.codePrefix.data(), text, std::min(textLength, packet.codePrefix.size()));
  }
  if (packet.command == CMDG_QR_CONFIRMED && length >= kQrConfirmSize) {
    packet.confirmation.assign(data, data + kQrConfirmSize);
    packet.confirmation[282] = 0;  // the account field ends before the credential
    packet.confirmation[kQrConfirmSize - 1] = 0;
  }
  return packet;
}

QString QrChecksumSalt() {
  return ProfileIni::GetString(ServerSettingsFile(), QStringLiteral("QRCode"),
                               QStringLiteral("ChecksumSalt"),
                               QStringLiteral("PqQrSalt-2026-Vx7Lk"));
}

QString BuildQrText(const QString& code, std::uint32_t address, std::uint16_t port,
                    const QString& salt) {
  const QString addressText = QString::number(address);
  const QString portText = QString::number(port);
  QString checksum;
  Md5HexUtf8(code + addressText + portText + salt, checksum);
  // One arg call with all four values replaces the markers in a single pass, so a percent sign and
  // digit inside the code are not taken for a marker, as they could be with chained calls.
  return QStringLiteral("VantorixQLogin_%1_%2_%3_%4").arg(code, addressText, portText, checksum);
}

// The thread is ended here, while the members that Run uses and this class's overrides still
// exist; in the base destructor both would be gone.
CQRcodeLoginThread::~CQRcodeLoginThread() {
  StopAndWait();
}

void CQRcodeLoginThread::Stop() {
  CThread::Stop();
  m_socket.Stop();
}

void CQRcodeLoginThread::Post(WPARAM state, const QString& text) {
  PostMessage(m_window, kMsgQrCodeState, state, std::make_unique<QString>(text));
}

bool CQRcodeLoginThread::SendToServer(const std::vector<std::uint8_t>& packet) {
  return m_socket.SendTo(packet.data(), packet.size(), m_server.SocketAddress()) ==
         static_cast<long>(packet.size());
}

void CQRcodeLoginThread::SendRequest(std::uint32_t reason) {
  auto packet = Header(28, CMDG_QR_STOP, 0, 0);
  StoreU32BE(packet.data() + 12, reason);
  // The 11 bytes fill 16 to 26, so byte 27, the last of the 28, stays zero and the prefix always
  // ends with a NUL.
  std::memcpy(packet.data() + 16, m_codePrefix.data(), m_codePrefix.size());
  if (!SendToServer(packet)) LogError(__FILE__, __LINE__, u"发送消息给二维码服务器失败");
  Stop();
}

void CQRcodeLoginThread::Connect() {
  auto packet = Header(16, CMDG_QR_CODE_REQUEST, 0, 0);
  StoreU16BE(packet.data() + 12, 13);
  if (!SendToServer(packet)) LogError(__FILE__, __LINE__, u"连接二维码服务器失败\r\n");
}

void CQRcodeLoginThread::NetworkFailure() {
  CThread::Stop();
  LogError(__FILE__, __LINE__, u"网络连接失败");
  Post(kQrNetworkFailure);
}

void CQRcodeLoginThread::SendAck(std::uint32_t seqNum, std::uint32_t userId) {
  if (!SendToServer(Header(12, CMDG_ACK, seqNum, userId))) NetworkFailure();
}

bool CQRcodeLoginThread::LocateQrServer() {
  CConnectionClock& clock = CConnectionClock::Current();
  CCommunicate route;
  route.LoadServerList(false);
  std::vector<RouteServer> servers = route.RouteServers();
  if (!m_socket.Create(CSocketEx::kDatagram)) {
    if (GetProxySettings().kind != ProxySettings::kNone) {
      LogError(__FILE__, __LINE__, u"连接代理服务器失败，请检查服务器地址或端口设置是否正确！\r\n");
      Post(kQrNetworkFailure);
      return false;
    }
  }
  if (servers.empty()) {
    LogError(__FILE__, __LINE__, u"获取二维码服务器失败\r\n");
    return false;
  }
  const auto query = Header(12, CMDG_QR_LOCATE, 0, 0);
  auto send = [&](RouteServer& server) {
    if (m_socket.SendTo(query.data(), query.size(), server.endpoint.SocketAddress()) < 0)
      LogError(__FILE__, __LINE__, u"QR locator query not sent (errno %d)\r\n", errno);
    ++server.queriesSent;
  };
  for (RouteServer& server : servers)
    server.firstPassTime = m_start;
  send(servers[0]);
  std::uint64_t lastPass = clock.NowMs();
  std::array<std::uint8_t, 2048> buffer{};
  while (!m_bStop) {
    if (m_socket.WaitReadable(1000) > 0) {
      sockaddr_in from{};
      const long received = m_socket.RecvFrom(buffer.data(), buffer.size(), &from);
      const ServerEndpoint sender = ServerEndpoint::FromSocketAddress(from);
      const bool fromRoute = std::any_of(servers.begin(), servers.end(), [&](const RouteServer& s) {
        return s.endpoint == sender;
      });
      if (received > 0 && fromRoute) {
        if (auto server = ParseQrLocatorAnswer(buffer.data(), static_cast<std::size_t>(received))) {
          m_server = *server;
          return true;
        }
      }
    }
    const std::uint64_t now = clock.NowMs();
    if (now - m_start > kCodeDeadlineMs) {
      LogError(__FILE__, __LINE__, u"获取二维码失败，版本太低，需要强制升级！");
      Post(kQrCodeTimedOut);
      return false;
    }
    if (now - lastPass >= 1000) {
      for (std::size_t i = 0; i < servers.size(); ++i) {
        // Server i joins 2000 * i ms after the start and is then asked once a pass, five times at
        // most. With three servers the first is asked at about 0, 1, 2, 3 and 4 s, the second from
        // 2 s on and the third from 4 to 8 s, inside the deadline.
        if (servers[i].queriesSent < 5 && now - servers[i].firstPassTime >= 2000 * i) {
          send(servers[i]);
        }
      }
      lastPass = now;
    }
    if (servers.back().queriesSent >= 5) {
      LogError(__FILE__, __LINE__, u"获取二维码服务器失败\r\n");
      return false;
    }
  }
  return false;
}

void CQRcodeLoginThread::Run() {
  CConnectionClock& clock = CConnectionClock::Current();
  m_start = clock.NowMs();
  m_lastHeartbeat = m_start;
  m_waitingForCode = true;
  m_codeShown = false;
  m_confirmedOnce = false;
  m_lastSeq = 0;
  if (!LocateQrServer()) {
    m_socket.Close();
    return;
  }
  if (!m_socket.Create(CSocketEx::kDatagram))
    LogError(__FILE__, __LINE__, u"QR socket not created (errno %d)\r\n", errno);
  // A stop that came before this socket existed reached only the earlier one, so it is passed on
  // to the new one here.
  if (m_bStop) m_socket.Stop();
  Connect();
  std::array<std::uint8_t, 2048> buffer{};
  while (!m_bStop) {
    if (m_socket.WaitReadable(kWaitMs) > 0) {
      sockaddr_in from{};
      const long received = m_socket.RecvFrom(buffer.data(), buffer.size(), &from);
      if (received > 0) OnDatagram(buffer.data(), static_cast<std::size_t>(received), from);
    }
    if (m_bStop) break;
    const std::uint64_t now = clock.NowMs();
    if (now - m_lastHeartbeat > kHeartbeatMs) {
      if (!SendToServer(Header(12, CMDG_HEARTBEAT, 0, m_codeId))) NetworkFailure();
      m_lastHeartbeat = now;
    }
    if (m_waitingForCode && now - m_start > kCodeDeadlineMs) {
      LogError(__FILE__, __LINE__, u"获取二维码超时");
      Post(kQrCodeTimedOut);
      break;
    }
    if (m_codeShown && now - m_shownAt >= kCodeLifetimeMs) {
      LogError(__FILE__, __LINE__, u"二维码超时无效！");
      Post(kQrCodeExpired);
      // Cleared so that the expiry is reported once per code. The loop goes on, because the window
      // may ask for a new code with Connect, and its arrival starts the lifetime again.
      m_codeShown = false;
    }
  }
  m_socket.Close();
}

void CQRcodeLoginThread::OnDatagram(const std::uint8_t* data, std::size_t length,
                                    const sockaddr_in& from) {
  if (ServerEndpoint::FromSocketAddress(from) != m_server) return;
  // The length is checked before the number is accepted, so that a malformed packet cannot
  // take the number of the real one.
  const auto packet = ReadQrServerPacket(data, length);
  if (!packet) return;
  const std::uint16_t command = packet->command;
  if (command != CMDG_ACK && command != CMDG_QR_EXPIRED) {
    // m_lastSeq starts at 0, so the first numbered packet must carry 1. After it only 2 is taken;
    // a second 1 or an early 3 ends here, before any acknowledgement.
    if (packet->seqNum != m_lastSeq + 1) return;
    m_lastSeq = packet->seqNum;
  }
  switch (command) {
    case CMDG_QR_CODE: {
      if (!packet->result) return;
      SendAck(packet->seqNum, packet->userId);
      if (*packet->result != 0) {
        LogError(__FILE__, __LINE__, u"获取二维码失败！");
        Post(kQrCodeFailed);
        return;
      }
      m_codeId = packet->userId;
      m_codePrefix = packet->codePrefix;
      // The code's lifetime starts before the window hears of it, so that nothing the window
      // does with the code can come before its start.
      m_codeShown = true;
      m_shownAt = CConnectionClock::Current().NowMs();
      m_waitingForCode = false;
      Post(kQrCodeText,
           BuildQrText(packet->code, m_server.address, m_server.port, QrChecksumSalt()));
      break;
    }
    case CMDG_QR_SCANNED:
      m_codeShown = false;
      if (!packet->result) return;
      if (*packet->result != 0) {
        LogError(__FILE__, __LINE__, u"获取二维码失败！");
        return;
      }
      SendAck(packet->seqNum, packet->userId);
      Post(kQrCodeScanned);
      break;
    case CMDG_QR_CONFIRMED: {
      m_codeShown = false;
      if (packet->confirmation.empty()) {
        LogError(__FILE__, __LINE__, u"二维码确认消息过短\r\n");
        return;
      }
      SendAck(packet->seqNum, packet->userId);
      // Tested after the acknowledgement, so a further confirmation is still acknowledged, but the
      // window does not get it twice and sign in again.
      if (m_confirmedOnce) return;
      m_confirmedOnce = true;
      auto copy = std::make_unique<PacketCopy>();
      copy->bytes = packet->confirmation;
      PostMessage(m_window, kMsgQrCodeConfirmed, 0, std::move(copy));
      break;
    }
    case CMDG_QR_EXPIRED:
      m_codeShown = false;
      LogError(__FILE__, __LINE__, u"二维码超时无效！");
      Post(kQrCodeExpired);
      break;
    default:
      break;
  }
}
