/*
 * Signs in to the login server and then reads its datagrams until the connection ends. Run goes
 * through PrepareSignIn, Connect, Login and OnSignedIn in that order, and reads only once the
 * process thread is started, because OnPacket hands acknowledgements straight to it. A datagram is
 * decoded in Run; OnPacket then checks sender, user and command, lets DecideReceive judge the
 * number against m_lastSeq, and passes what is kept to the process thread through RecvQueue, with
 * most part packets joined in m_parts first. Refused datagrams are logged through limiters that
 * hold back repeats.
 */
#include "RecvThread.h"

#include <QDateTime>

#include <array>
#include <cerrno>

#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "ConnectionClock.h"
#include "ConnectionMessages.h"
#include "ConnectionValues.h"
#include "ContactRequests.h"
#include "DatabaseUpdateRecord.h"
#include "Log.h"
#include "PacketCommands.h"
#include "PostQueue.h"
#include "ReceiveNumbering.h"
#include "SignInValues.h"
#include "TimingMarks.h"
#include "Wnd.h"

CRecvThread::CRecvThread() : CRecvThread(std::make_shared<CCommunicate>()) {}

CRecvThread::CRecvThread(std::shared_ptr<CCommunicate> communicate)
    : m_communicate(std::move(communicate)) {
  CCommunicate::SetMain(m_communicate);
}

CRecvThread::~CRecvThread() {
  // Run must have ended before m_process goes, since OnPacket calls it from the receive thread.
  StopAndWait();
  m_process.reset();
}

void CRecvThread::Stop() {
  CThread::Stop();
  m_communicate->Abort();
}

// Server packets count from 1 after each sign-in, so 0 makes 1 the next number expected. Parts
// left from an earlier session must not be joined with new ones.
void CRecvThread::ResetReceiveState() {
  m_lastSeq = 0;
  m_parts.Clear();
  m_receivedPackets = 0;
  m_receivedBytes = 0;
  m_foreignUserPackets = 0;
}

void CRecvThread::PostFailure(WPARAM code, const QString& text) {
  if (m_bStop) return;
  PostMessage(m_window, kMsgSignInFailed, code, std::make_unique<QString>(text));
}

bool CRecvThread::PrepareSignIn(std::uint16_t linkType) {
  m_communicate->ClearAbort();
  if (m_process) {
    LogError(__FILE__, __LINE__, u"线程退出begin\r\n");
    // The old process thread shares m_communicate and the queues, so it has to be finished before
    // a new sign-in uses them.
    m_process->StopAndWait();
    m_process.reset();
    LogError(__FILE__, __LINE__, u"线程退出end\r\n");
  }
  if (AccountDeletedFlag) {
    if (!m_bStop) {
      PostToWindow(GetMainWindowHandle(), kMsgForcedOffline, 0,
                   std::make_unique<QString>(
                       QStringLiteral("您的帐号已被删除，如有疑问，请联系管理员。")));
      PostToWindow(GetMainWindowHandle(), WM_COMMAND, kCmdGoOffline, 0);
    }
    return false;
  }
  m_communicate->LoadServerList();
  m_communicate->SetAccount(m_account);
  m_communicate->SetPasswordHash(m_passwordHash);
  const bool routed = m_communicate->QueryRoute(linkType);
  SignInValues::SetLocationCodeText(QString::number(LocationCode.load()));
  if (!routed) {
    PostFailure(997, m_communicate->GetErrorText());
    return false;
  }
  // The query can succeed although a stop came meanwhile; Run must not connect then.
  return !m_bStop;
}

void CRecvThread::OnSignedIn(std::unique_ptr<CProcessThread> process) {
  // Everything left from the previous session goes before the process thread starts, so that it
  // cannot send or handle an old packet under the new numbering.
  SendQueue.ResetSequence(1);
  ResetReceiveState();
  ConnectionState = m_status == 1 ? 2 : 3;
  SendQueue.Clear();
  RecvQueue.Clear();
  ForgetContactListRequests();
  // The process thread is in place before the window hears of the sign-in: what the window
  // does on it (sending, quitting) reaches the connection's process thread.
  m_process = std::move(process);
  m_process->Start();
  PostMessage(m_window, kMsgSignInSucceeded, 0, 0);
}

// The command and number are those of the last header read, even a refused one, while the time is
// that of the last packet kept, so they can belong to different packets.
void CRecvThread::LogLastReceive(bool withSystemError) {
  const QDateTime time = QDateTime::fromSecsSinceEpoch(m_lastAcceptedTime);
  LogError(__FILE__, __LINE__,
           u"last recv message,cmd:%u,seq:%lu,time:%04d-%02d-%02d %02d:%02d:%02d\r\n",
           m_lastCommandRead, m_lastSeqRead, time.date().year(), time.date().month(),
           time.date().day(), time.time().hour(), time.time().minute(), time.time().second());
  LogError(__FILE__, __LINE__, u"session received %llu packets, %llu bytes\r\n",
           m_receivedPackets.load(), m_receivedBytes.load());
  if (m_foreignUserPackets != 0) {
    LogError(__FILE__, __LINE__, u"session dropped %llu packets for another user\r\n",
             m_foreignUserPackets.load());
  }
  if (withSystemError) LogError(__FILE__, __LINE__, GetLastErrorText() + QStringLiteral("\r\n"));
}

// kind indexes m_refusals, which is used both by PacketError values and by the kRefused numbers,
// so the two sets must not overlap, or their counts and texts would mix.
void CRecvThread::LogRefusal(std::size_t kind, const char* sourcePath, std::uint32_t line,
                             const QString& text) {
  RefusalLog& log = m_refusals[kind];
  // Kept even when nothing is written now, so that LogHeldBackRefusals can later name the latest
  // case of this kind.
  log.text = text;
  const CRepeatedLogLimiter::Decision decision =
      log.limiter.Occur(CConnectionClock::Current().NowMs());
  if (!decision.write) return;
  if (decision.suppressed == 0) {
    LogError(sourcePath, line, text);
    return;
  }
  QString counted = text;
  // The line end is taken off so that the count stands on the same line, as in "text (and 3 more
  // not logged)".
  if (counted.endsWith(u"\r\n")) counted.chop(2);
  LogError(sourcePath, line, u"%s (and %llu more not logged)\r\n", counted, decision.suppressed);
}

void CRecvThread::LogRefusal(PacketError error, const char* sourcePath, std::uint32_t line) {
  LogRefusal(static_cast<std::size_t>(error), sourcePath, line, PacketErrorText(error));
}

// A held-back count is otherwise written only with a later refusal of the same kind, which no
// longer comes once reading has ended.
void CRecvThread::LogHeldBackRefusals() {
  for (RefusalLog& log : m_refusals) {
    const std::uint64_t suppressed = log.limiter.TakeSuppressed();
    if (suppressed != 0)
      LogError(__FILE__, __LINE__, u"%llu more not logged: %s", suppressed, log.text);
  }
}

void CRecvThread::Run() {
  if (!PrepareSignIn(0)) return;
  if (!m_communicate->Connect() || !m_communicate->MainSocket().IsOpen()) {
    if (!m_bStop) {
      ConnectionState = 4;
      PostFailure(static_cast<WPARAM>(LoginResultCode.load()),
                  QStringLiteral("创建socket连接失败！"));
    }
    return;
  }
  if (!m_communicate->Login(m_status)) {
    if (!m_bStop) {
      ConnectionState = 4;
      PostFailure(static_cast<WPARAM>(LoginResultCode.load()), m_communicate->GetErrorText());
    }
    return;
  }
  OnSignedIn(std::make_unique<CProcessThread>(m_communicate));

  CSocketEx& socket = m_communicate->MainSocket();
  std::array<std::uint8_t, kDatagramBufferSize> buffer{};
  while (!m_bStop) {
    if (AccountDeletedFlag) {
      LogError(__FILE__, __LINE__, u"login user delete\r\n");
      LogHeldBackRefusals();
      return;
    }
    sockaddr_in from{};
    const long received = socket.RecvFrom(buffer.data(), buffer.size(), &from);
    if (received < 0 && errno == ECONNREFUSED && !m_bStop) {
      // The system's report that a datagram to the login server found no one listening: the
      // process thread's resends cover what was lost.
      LogRefusal(kRefusedUnreachable, __FILE__, __LINE__,
                 QStringLiteral("login server port unreachable\r\n"));
      continue;
    }
    // A result of 0 is not an end: an empty datagram goes on to DecodePacket like one of another
    // length.
    if (received < 0) {
      // A closed or stopped socket is the ordinary end of the connection.
      LogLastReceive(errno != EINTR && !m_bStop);
      LogHeldBackRefusals();
      return;
    }
    PacketError error = PacketError::kNone;
    const auto header = DecodePacket(buffer.data(), static_cast<std::size_t>(received), &error);
    // Noted before the packet is judged, so a refused one shows up in the closing log too. The
    // buffer can still hold bytes of earlier datagrams, so nothing is read unless a whole header
    // arrived.
    if (received >= static_cast<long>(kPacketHeaderSize)) {
      m_lastCommandRead = LoadU16BE(buffer.data() + 2);
      m_lastSeqRead = LoadU32BE(buffer.data() + 4);
    }
    if (!header) {
      LogRefusal(error, __FILE__, __LINE__);
      continue;
    }
    OnPacket(buffer.data(), *header, &from);
  }
  LogHeldBackRefusals();
  LogError(__FILE__, __LINE__, u"stop running\r\n");
}

void CRecvThread::SendAck(const SMessagePacket& header, const sockaddr_in* to) {
  if (to == nullptr) return;
  const PacketBytes ack = BuildAck(header.mSeqNum, LoginKey, OwnUserId);
  const long sent = m_communicate->MainSocket().SendTo(ack.data(), ack.size(), *to);
  if (sent < static_cast<long>(ack.size())) {
    LogRefusal(
        kRefusedAck, __FILE__, __LINE__,
        WinFormat(u"Send cmds_none error %s,seq:%lu\r\n", GetLastErrorText(), header.mSeqNum));
  }
}

void CRecvThread::OnPacket(const std::uint8_t* packet, const SMessagePacket& header,
                           const sockaddr_in* from) {
  // Only the login server (or the SOCKS5 relay on its behalf) speaks on this session.
  if (from != nullptr && !m_communicate->IsFromLoginServer(*from)) {
    LogRefusal(kRefusedForeignSender, __FILE__, __LINE__,
               WinFormat(u"datagram from a foreign address dropped, cmd:%u\r\n", header.mCmd));
    return;
  }
  // A server packet names the signed-in user; anything else is not this session's.
  if (header.mUserId != OwnUserId) {
    ++m_foreignUserPackets;
    LogRefusal(kRefusedForeignUser, __FILE__, __LINE__,
               WinFormat(u"packet for another user dropped, cmd:%u,user:%lu\r\n", header.mCmd,
                         header.mUserId));
    return;
  }
  // Counted after the sender and user checks but before the number is judged, so repeats and
  // packets ahead of a gap are included.
  ++m_receivedPackets;
  m_receivedBytes += header.mLen;
  if (!IsValidCommand(header.mCmd)) {
    LogRefusal(PacketError::kBadCommand, __FILE__, __LINE__);
    return;
  }
  const std::uint16_t command = header.mCmd;
  if (command == CMDG_CHAT) TimingMarks::Mark("recv.wire");
  const ReceiveDecision decision = DecideReceive(command, header.mSeqNum, m_lastSeq);
  if (decision.acknowledge) SendAck(header, from);
  if (!decision.keep) return;
  if (decision.advance) m_lastSeq = header.mSeqNum;
  m_lastAcceptedTime = QDateTime::currentSecsSinceEpoch();
  if (command == CMDG_ACK_WITH_NUMBER) {
    if (header.mLen < 24) {
      LogRefusal(kRefusedShortNumber, __FILE__, __LINE__,
                 QStringLiteral("ack with message number too short\r\n"));
      return;
    }
    // The high half comes first: halves of 1 and 2 give 1 * 4294967296 + 2 = 4294967298.
    const std::uint64_t number =
        (std::uint64_t{LoadU32BE(packet + 12)} << 32) | LoadU32BE(packet + 16);
    PostToWindow(GetMainWindowHandle(), kMsgDatabaseUpdateNotice, kNoticeDatabaseUpdate,
                 std::make_unique<DatabaseUpdateRecord>(DatabaseUpdateRecord{
                     DatabaseUpdateRecord::kMessageIdSeen, 0, static_cast<std::int64_t>(number),
                     static_cast<std::int32_t>(LoadU32BE(packet + 20))}));
  }
  // Acknowledgements go straight to the process thread, which sends the next packet at once.
  if ((command == CMDG_ACK || command == CMDG_ACK_WITH_NUMBER) && m_process) {
    // The result is not needed: an acknowledgement that matches nothing in flight, such as a late
    // repeat, is ignored there.
    m_process->OnAcknowledgement(header.mSeqNum);
    return;
  }
  if (!IsServerPartCommand(command)) {
    // A copy is queued because the next RecvFrom overwrites the buffer while the process thread
    // may still be reading.
    if (auto copy = InboundPacket::FromPacket(packet, header.mLen))
      RecvQueue.Append(std::move(*copy));
    return;
  }
  // The organisation tree, the largest answer, is read part by part as its parts come, so that
  // its rows are written while the rest arrives.
  if (command == CMDG_ORGANISATION_ROWS) {
    PacketError error = PacketError::kNone;
    if (const auto part = DecodePart(packet, header.mLen, &error)) {
      RecvQueue.Append(InboundPacket::FromPart(command, part->mFlags, {part->data, part->mPartLen}));
    } else {
      LogRefusal(error, __FILE__, __LINE__);
    }
    return;
  }
  // DecideReceive lets numbered packets through one by one in order, so parts reach the assembler
  // without gaps or repeats. While a message still lacks parts there is neither an error nor a
  // message, and nothing is queued.
  CPartAssembler::Result result = m_parts.Add(packet, header.mLen);
  if (result.error != PacketError::kNone) {
    LogRefusal(result.error, __FILE__, __LINE__);
    return;
  }
  if (result.message) RecvQueue.Append(std::move(*result.message));
}
