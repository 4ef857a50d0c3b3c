/*
 * Runs the connection's main loop: it takes received packets and queued requests, sends them and
 * watches the timers. One packet is in flight at a time, the front of m_outgoing; the matching
 * acknowledgement removes it and sends the next. Packets left unanswered are resent by OnTimers
 * until it gives up. Endings that report unsent messages call FailPending before EndConnection,
 * since the latter discards what is left. m_flightMutex guards the packets in flight, the timer
 * state and the acknowledgement count.
 */
#include "ProcessThread.h"

#include <QDateTime>

#include <algorithm>

#include "AccountStatus.h"
#include "AppChannel.h"
#include "ByteOrder.h"
#include "CommandDispatch.h"
#include "CommandNumbers.h"
#include "Communicate.h"
#include "ConnectionMessages.h"
#include "ConnectionValues.h"
#include "InboundPacket.h"
#include "Log.h"
#include "MessagePacket.h"
#include "PacketCommands.h"
#include "PostQueue.h"
#include "SignInValues.h"
#include "TimingMarks.h"

namespace {

// Commands whose unsent messages go back to their handlers.
bool IsReportedWhenUnsent(std::uint16_t command) {
  // FailPending rebuilds other multi-part commands too, but drops them without telling a handler.
  return command == CMDG_BROADCAST || command == CMDG_CHAT || command == CMDG_VISITOR_CHAT;
}

const QString kNetworkText = QStringLiteral("由于网络问题，您已退出登录，请重新登录！");

}  // namespace

std::uint16_t PacketCommand(const PacketBytes& packet) {
  return packet.size() >= kPacketHeaderSize ? LoadU16BE(packet.data() + 2) : 0;
}

std::uint32_t PacketSeqNum(const PacketBytes& packet) {
  return packet.size() >= kPacketHeaderSize ? LoadU32BE(packet.data() + 4) : 0;
}

// The sequence field holds the message number XORed with LoginKey, so a second XOR restores it:
// number 5 with key 3 travels as 6, and 6 ^ 3 is 5.
std::uint32_t PacketMessageNumber(const PacketBytes& packet) {
  return PacketSeqNum(packet) ^ LoginKey;
}

std::uint16_t PacketPartFlags(const PacketBytes& packet) {
  return packet.size() >= kPartHeaderSize ? LoadU16BE(packet.data() + 12) : 0;
}

CProcessThread::CProcessThread(std::shared_ptr<CCommunicate> communicate)
    : m_communicate(std::move(communicate)) {}

CProcessThread::~CProcessThread() {
  // The thread is stopped here and not left to the base class, because Run uses members that are
  // destroyed before the base destructor starts.
  StopAndWait();
}

void CProcessThread::Stop() {
  CThread::Stop();
  // The notification follows the stop request, so that a loop woken from its wait finds m_bStop
  // set and does not go back to waiting.
  m_signal->Notify();
}

void CProcessThread::AttachQueues() {
  // The handlers hold the signal, not the thread, so a late wake-up never reaches a thread
  // object that is gone.
  std::weak_ptr<CWakeSignal> weak = m_signal;
  auto wake = [weak] {
    if (auto signal = weak.lock()) signal->Notify();
  };
  SendQueue.SetWakeHandler(wake);
  RecvQueue.SetWakeHandler(wake);
  AppSendList.SetWakeHandler(wake);
}

void CProcessThread::PumpAppChannel() {
  // Requests of the app channel wait until the send queue is empty, so packets already queued
  // there go first.
  if (SendQueue.Size() != 0) return;
  SendQueue.QueueNumbered(AppSendList.TakeRequest());
}

void CProcessThread::DetachQueues() {
  SendQueue.SetWakeHandler({});
  RecvQueue.SetWakeHandler({});
  AppSendList.SetWakeHandler({});
}

// A partial send counts as a failure. Failure does not end the connection: the packet stays in
// m_outgoing and the resend timer tries again. The log text must take the error text, command and
// message number in this order; null leaves the logging to the caller.
bool CProcessThread::Send(const PacketBytes& packet, const char16_t* logText) {
  if (PacketCommand(packet) == CMDG_CHAT) TimingMarks::Mark("send.wire");
  const long sent = m_communicate->SendPacket(packet.data(), packet.size());
  if (sent == static_cast<long>(packet.size())) return true;
  if (logText != nullptr) {
    LogError(__FILE__, __LINE__, logText, GetLastErrorText(), PacketCommand(packet),
             PacketMessageNumber(packet));
  }
  return false;
}

void CProcessThread::SendHeartbeat() {
  // OnTimers already holds this mutex when it calls here, so it has to be one that the same thread
  // can lock again.
  std::lock_guard lock(m_flightMutex);
  PacketBytes heartbeat = BuildHeartbeat(LoginKey, OwnUserId);
  m_outgoing.push_back(heartbeat);
  Send(heartbeat, u"Send  error %s,cmd:%u,seq:%lu\r\n");
}

// Keeps the acknowledged parts of a message until its last part is acknowledged too. If the
// connection ends after parts 1 and 2 of 3, FailPending can still join them with part 3 and hand
// back the whole message.
void CProcessThread::OnAcknowledged(PacketBytes packet) {
  if (IsHeldPartCommand(PacketCommand(packet))) {
    const bool last = (PacketPartFlags(packet) & kPartLast) != 0;
    m_acknowledgedParts.push_back(std::move(packet));
    if (last) m_acknowledgedParts.clear();
  } else {
    m_acknowledgedParts.clear();
  }
}

void CProcessThread::FailPending() {
  std::lock_guard lock(m_flightMutex);
  // The three sources are joined in sending order: acknowledged parts, packets in flight or
  // waiting behind them, then the queue. Another order would put the parts of a message together
  // wrongly.
  std::deque<PacketBytes> combined = std::move(m_acknowledgedParts);
  m_acknowledgedParts.clear();
  for (auto& packet : m_outgoing)
    combined.push_back(std::move(packet));
  m_outgoing.clear();
  for (auto& packet : SendQueue.TakeAll())
    combined.push_back(std::move(packet));

  std::vector<std::uint8_t> collected;
  bool collecting = false;
  for (const PacketBytes& packet : combined) {
    const std::uint16_t command = PacketCommand(packet);
    // A packet of another kind ends the message being collected; parts without their last part are
    // dropped.
    if (!IsHeldPartCommand(command)) {
      collected.clear();
      collecting = false;
      continue;
    }
    if (packet.size() >= kPartHeaderSize) {
      // The stated part length is capped at the bytes present: a packet with 10 bytes after the
      // header that claims 50 contributes 10.
      const std::size_t partLength =
          std::min<std::size_t>(LoadU16BE(packet.data() + 14), packet.size() - kPartHeaderSize);
      collected.insert(collected.end(), packet.begin() + kPartHeaderSize,
                       packet.begin() + kPartHeaderSize + partLength);
      collecting = true;
    }
    if (collecting && (PacketPartFlags(packet) & kPartLast) != 0) {
      if (IsReportedWhenUnsent(command)) {
        const InboundPacket message = InboundPacket::FromMessage(command, collected);
        // The 0 marks an unsent message, where OnReceived passes 1 for one from the server. The
        // handler runs with m_flightMutex held, so it must not wait for a thread that needs this
        // mutex.
        DispatchCommand(message, 0);
      }
      collected.clear();
      collecting = false;
    }
  }
}

void CProcessThread::EndConnection() {
  std::lock_guard lock(m_flightMutex);
  // Discards without any report, so FailPending has to come first where handlers should learn of
  // unsent messages.
  SendQueue.Clear();
  RecvQueue.Clear();
  m_communicate->Close();
  m_outgoing.clear();
  m_acknowledgedParts.clear();
}

void CProcessThread::OnForcedLogoff(const InboundPacket& notice) {
  // A notice too short to carry its reason counts as an unknown reason.
  const std::uint32_t reason = notice.Size() >= 16 ? LoadU32BE(notice.Data() + 12) : 0;
  QString text = kNetworkText;
  switch (reason) {
    case 1:
    case 2:
      // Reasons 1 and 2 are announced as a lost connection, which is why the forced-offline
      // message below leaves them out.
      PostToWindow(GetMainWindowHandle(), kMsgConnectionLost, 0, 0);
      break;
    case 3:
      text = QStringLiteral("您的帐号已被删除，如有疑问，请联系管理员。");
      // The flag is set before the message is posted, so the window finds it set when the message
      // arrives.
      AccountDeletedFlag = true;
      PostToWindow(GetMainWindowHandle(), kMsgAccountDeleted, 0, 0);
      break;
    case 4:
      text = QStringLiteral("您的帐号已被禁用，如有疑问，请联系管理员。");
      AccountDisabledFlag = true;
      break;
    case 5:
      text =
          WinFormat(u"很抱歉，由于您的密码已被修改等原因，出于安全考虑，您需要关闭并重新启动%s。",
                    SignInValues::ProductDisplayName());
      break;
    case 6:
    case 7:
      text = QStringLiteral("该帐号在其他地方登录，您被迫下线！");
      break;
    case 8:
      text = QStringLiteral(
          "您的帐号在另一地点登录，您被迫下线。\r\n\r\n"
          "如果这不是您本人的操作，那么您的密码很有可能已经泄露，建议您修改密码。");
      break;
    case 13:
      text = WinFormat(u"由于管理员切换了组织模式，您需要关闭并重新启动%s。",
                       SignInValues::ProductDisplayName());
      break;
    default:
      LogError(__FILE__, __LINE__, u"退出登录，mAck=%ld\r\n", reason);
      break;
  }
  // Messages still waiting are reported as not sent, as at every other ending.
  FailPending();
  if (reason != 1 && reason != 2) {
    PostToWindow(GetMainWindowHandle(), kMsgForcedOffline, 0, std::make_unique<QString>(text));
  }
  EndConnection();
  LogError(__FILE__, __LINE__, text + QStringLiteral("\r\n"));
}

bool CProcessThread::OnAcknowledgement(std::uint32_t seqNum) {
  std::lock_guard lock(m_flightMutex);
  // A resent packet can be acknowledged twice. With 7 and 8 outstanding, the first answer to 7
  // removes it and sends 8; the second no longer matches the front and changes nothing.
  if (m_outgoing.empty() || PacketMessageNumber(m_outgoing.front()) != seqNum) return false;
  PacketBytes acknowledged = std::move(m_outgoing.front());
  m_outgoing.pop_front();
  m_haveAcknowledged = true;
  m_lastAckCommand = PacketCommand(acknowledged);
  if (m_lastAckCommand == CMDG_CHAT) TimingMarks::Mark("send.acked");
  m_lastAckSeq = PacketMessageNumber(acknowledged);
  m_lastAckTime = QDateTime::currentSecsSinceEpoch();
  ++m_acknowledgedCount;
  // m_acknowledgedWakeAt is the lowest count that a waiter needs, so acknowledgements below it
  // wake nobody. With waiters for 13 and 15, the 13th wakes both, and the second one registers 15
  // again.
  if (m_acknowledgedCount >= m_acknowledgedWakeAt) {
    m_acknowledgedWakeAt = std::numeric_limits<std::uint64_t>::max();
    m_acknowledgedChanged.notify_all();
  }
  OnAcknowledged(std::move(acknowledged));
  m_timerArmed = false;
  if (!m_outgoing.empty()) {
    const PacketBytes& next = m_outgoing.front();
    // The send time is taken before the send, so the timers count from the moment the
    // server could first have seen the packet.
    m_lastSend = CConnectionClock::Current().NowMs();
    if (!Send(next, nullptr)) {
      LogError(__FILE__, __LINE__, u"Send cmds error %s,seq:%lu\r\n", GetLastErrorText(),
               PacketMessageNumber(next));
    }
    // Armed even when the send failed, so that OnTimers repeats it.
    m_resendCount = 0;
    m_timerArmed = true;
    if (PacketCommand(next) == CMDG_LOGOFF) {
      // A logoff is not waited for: the next OnTimers sees this flag and ends the connection.
      m_logoffSent = true;
      Wake();
    }
  }
  return true;
}

std::uint64_t CProcessThread::AcknowledgedCount() {
  std::lock_guard lock(m_flightMutex);
  return m_acknowledgedCount;
}

// The count is a total, not a number still to come: at 10 acknowledged, a caller that waits for 3
// more passes 13. The total is checked once more at the deadline.
bool CProcessThread::WaitForAcknowledged(std::uint64_t count,
                                         std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(m_flightMutex);
  while (m_acknowledgedCount < count) {
    // Every waiter woken sets its own count again, so one with a higher count keeps waiting.
    m_acknowledgedWakeAt = std::min(m_acknowledgedWakeAt, count);
    if (m_acknowledgedChanged.wait_until(lock, deadline) == std::cv_status::timeout)
      return m_acknowledgedCount >= count;
  }
  return true;
}

CProcessThread::Outcome CProcessThread::OnReceived(const InboundPacket& packet) {
  const std::uint16_t command = packet.Command();
  if (command == CMDG_ACK || command == CMDG_ACK_WITH_NUMBER) {
    OnAcknowledgement(packet.SeqNum());  // an acknowledgement that does not match is ignored
    return Outcome::kContinue;
  }
  if (command == CMDG_LOGOFF) {
    OnForcedLogoff(packet);
    return Outcome::kEnd;
  }
  DispatchCommand(packet, 1);
  return Outcome::kContinue;
}

CProcessThread::Outcome CProcessThread::OnQueued(PacketBytes packet) {
  std::lock_guard lock(m_flightMutex);
  // With packets outstanding the new one is just appended; OnAcknowledgement sends it when its
  // turn comes.
  if (m_outgoing.empty()) {
    const std::uint64_t now = CConnectionClock::Current().NowMs();
    Send(packet, u"Send error %s,cmd:%u,seq:%lu\r\n");
    if (PacketCommand(packet) == CMDG_LOGOFF) {
      // The logoff itself is not in m_outgoing yet, so this reports what was queued behind it.
      FailPending();
      EndConnection();
      LogError(__FILE__, __LINE__, u"主动离线！\r\n");
      return Outcome::kEnd;
    }
    m_resendCount = 0;
    m_timerArmed = true;
    m_lastSend = now;
  }
  m_outgoing.push_back(std::move(packet));
  return Outcome::kContinue;
}

void CProcessThread::GiveUp(int limit) {
  std::lock_guard lock(m_flightMutex);
  LogError(__FILE__, __LINE__, u"发送超时 nTryCount %d\r\n", limit);
  // The front packet is logged before FailPending empties the list.
  if (m_outgoing.empty()) {
    LogError(__FILE__, __LINE__, u"发送超时: NULL\r\n");
  } else {
    LogError(__FILE__, __LINE__, u"发送超时: cmd:%u,seq:%lu\r\n", PacketCommand(m_outgoing.front()),
             PacketMessageNumber(m_outgoing.front()));
  }
  FailPending();
  PostToWindow(GetMainWindowHandle(), kMsgConnectionLost, 0, 0);
  if (m_haveAcknowledged) {
    const QDateTime time = QDateTime::fromSecsSinceEpoch(m_lastAckTime);
    const QDate date = time.date();
    const QTime clock = time.time();
    LogError(__FILE__, __LINE__,
             u"last send message,cmd:%u,seq:%lu,time:%04d-%02d-%02d %02d:%02d:%02d\r\n",
             m_lastAckCommand, m_lastAckSeq, date.year(), date.month(), date.day(), clock.hour(),
             clock.minute(), clock.second());
  }
  EndConnection();
}

void CProcessThread::SleepTimeout() {
  FailPending();
  PostToWindow(GetMainWindowHandle(), kMsgServerNotice, kNoticeSleepTimeout, 0);
  EndConnection();
  LogError(__FILE__, __LINE__, u"睡眠超时\r\n");
}

std::uint64_t CProcessThread::SinceLastSend(std::uint64_t now) const {
  // A time not later than the last send gives 0; the unsigned subtraction would otherwise wrap to
  // a huge value and look like a long sleep.
  return now > m_lastSend ? now - m_lastSend : 0;
}

CProcessThread::Outcome CProcessThread::OnTimers() {
  std::lock_guard lock(m_flightMutex);
  if (m_logoffSent) {
    FailPending();
    EndConnection();
    LogError(__FILE__, __LINE__, u"主动离线！\r\n");
    return Outcome::kEnd;
  }
  const std::uint64_t now = CConnectionClock::Current().NowMs();
  if (m_timerArmed) {
    // Tested before the resend, which sets m_lastSend to now and would hide the jump that a
    // suspend leaves in the clock.
    if (SinceLastSend(now) > kSleepMs) {
      SleepTimeout();
      return Outcome::kEnd;
    }
    if (SinceLastSend(now) > kResendMs) {
      int limit = kResendLimit;
      bool resend = false;
      if (!m_outgoing.empty() && m_resendCount < kHeartbeatResendLimit &&
          PacketCommand(m_outgoing.front()) == CMDG_HEARTBEAT) {
        limit = kHeartbeatResendLimit;
        // An unanswered heartbeat with packets behind it is dropped, and the next packet goes out
        // in its place below. A heartbeat that stands alone is resent.
        if (m_outgoing.size() > 1) {
          LogError(__FILE__, __LINE__, u"心跳包去除\r\n");
          m_resendCount = 0;
          m_outgoing.pop_front();
          resend = true;
        }
      }
      // The count starts at 0 and is raised after each resend, so a limit of 3 allows resends at
      // counts 0, 1, 2 and 3, and the next expiry gives up.
      if (!resend && m_resendCount > limit) {
        GiveUp(limit);
        return Outcome::kEnd;
      }
      if (!m_outgoing.empty()) {
        const PacketBytes& packet = m_outgoing.front();
        Send(packet, u"Send  error %s,cmd:%u,seq:%lu\r\n");
        LogError(__FILE__, __LINE__, u"重新发送消息：seq:%lu,cmd:%u\r\n",
                 PacketMessageNumber(packet), PacketCommand(packet));
        // A logoff gets here when the heartbeat in front of it was just dropped, so this is its
        // first send; the connection ends without waiting for the answer.
        if (PacketCommand(packet) == CMDG_LOGOFF) {
          EndConnection();
          LogError(__FILE__, __LINE__, u"主动离线！\r\n");
          return Outcome::kEnd;
        }
      }
      ++m_resendCount;
      m_lastSend = now;
    }
  }
  // Covers the idle connection, where no timer is armed; the branch above has already handled a
  // packet in flight.
  if (SinceLastSend(now) > kSleepMs) {
    SleepTimeout();
    return Outcome::kEnd;
  }
  // Reached with nothing in flight, because the much shorter resend interval keeps renewing
  // m_lastSend while a packet is outstanding.
  if (SinceLastSend(now) > kHeartbeatIdleMs) {
    SendHeartbeat();
    m_resendCount = 0;
    m_timerArmed = true;
    m_lastSend = now;
  }
  return Outcome::kContinue;
}

void CProcessThread::Run() {
  CConnectionClock& clock = CConnectionClock::Current();
  // Attached before the first look at the queues: earlier elements are found by that look, later
  // ones raise the signal.
  AttachQueues();
  {
    std::lock_guard lock(m_flightMutex);
    m_outgoing.clear();
    m_resendCount = 0;
    m_timerArmed = false;
    m_logoffSent = false;
    // Counting starts now; a value left from an earlier run could look like a sleep at once.
    m_lastSend = clock.NowMs();
  }
  for (;;) {
    bool busy = false;
    // At most one received and one queued packet are handled per pass, so neither direction holds
    // up the other, and the timers are checked in between.
    if (auto received = RecvQueue.TakeFront()) {
      busy = true;
      if (OnReceived(*received) == Outcome::kEnd) break;
    }
    PumpAppChannel();
    if (auto queued = SendQueue.TakeFront()) {
      busy = true;
      if (OnQueued(std::move(*queued)) == Outcome::kEnd) break;
    }
    // Program exit waits for a pass that found both queues empty, so packets already queued are
    // taken out first.
    if (!busy && ProgramExitingFlag) {
      EndConnection();
      LogError(__FILE__, __LINE__, u"程序退出！\r\n");
      break;
    }
    if (OnTimers() == Outcome::kEnd) break;
    if (m_bStop) break;
    if (!busy) {
      // The next moment a timer can fire: a resend, else a heartbeat (both come before the
      // sleep limit).
      std::uint64_t deadline = 0;
      {
        std::lock_guard lock(m_flightMutex);
        // The timers compare with >, so exactly at the interval nothing fires yet. With 2000 ms
        // and a last send at 10000, the wait ends at 12001.
        deadline = m_lastSend + (m_timerArmed ? kResendMs : kHeartbeatIdleMs) + 1;
      }
      // An element appended after the queues were checked has left the signal pending, so this
      // wait returns at once.
      clock.WaitUntil(m_signal, deadline);
    }
  }
  DetachQueues();
}
