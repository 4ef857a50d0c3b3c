/*
 * Runs the loop that dispatches received packets and sends queued ones, at most one of each per
 * pass, so neither direction starves the other. A send failure or the end of the receive side
 * fails the pending packets and posts kMsgConnectionLost; a logoff in either direction ends the
 * loop without that message.
 */
#include "TcpProcessThread.h"

#include "CommandDispatch.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "ConnectionValues.h"
#include "Log.h"
#include "MessagePacket.h"
#include "PostQueue.h"
#include "SignInValues.h"

// The thread must have ended before this class's members go, since Run reads m_receiveEnded.
CTcpProcessThread::~CTcpProcessThread() {
  StopAndWait();
}

// The flag is set before the signal, so that the woken loop already sees it.
void CTcpProcessThread::OnReceiveEnded() {
  m_receiveEnded = true;
  m_signal->Notify();
}

void CTcpProcessThread::SendHeartbeat() {
  Send(BuildHeartbeat(LoginKey, OwnUserId), u"Send  error %s,cmd:%u,seq:%lu\r\n");
}

void CTcpProcessThread::Run() {
  CConnectionClock& clock = CConnectionClock::Current();
  AttachQueues();
  std::uint64_t lastSend = clock.NowMs();
  while (!m_bStop) {
    bool busy = false;
    if (auto received = RecvQueue.TakeFront()) {
      busy = true;
      if (received->Command() == CMDG_LOGOFF) {
        OnForcedLogoff(*received);
        break;
      }
      DispatchCommand(*received, 1);
    }
    PumpAppChannel();
    if (auto queued = SendQueue.TakeFront()) {
      busy = true;
      const std::uint16_t command = PacketCommand(*queued);
      if (!Send(*queued, nullptr)) {
        LogError(__FILE__, __LINE__, u"Send  error %s,cmd:%u,seq:%lu\r\n", GetLastErrorText(),
                 command, PacketMessageNumber(*queued));
        // The packet has already left SendQueue, so it is put into m_acknowledgedParts before
        // FailPending runs.
        m_acknowledgedParts.push_back(std::move(*queued));
        FailPending();
        PostToWindow(GetMainWindowHandle(), kMsgConnectionLost, 0, 0);
        break;
      }
      if (command == CMDG_LOGOFF) {
        LogError(__FILE__, __LINE__, u"主动离线！\r\n");
        break;
      }
      OnAcknowledged(std::move(*queued));
      lastSend = clock.NowMs();
    }
    // Program exit waits for a pass in which both queues were empty.
    if (!busy && ProgramExitingFlag) {
      LogError(__FILE__, __LINE__, u"程序退出！\r\n");
      break;
    }
    if (clock.NowMs() - lastSend > kHeartbeatIdleMs) {
      SendHeartbeat();
      lastSend = clock.NowMs();
    }
    if (m_receiveEnded) {
      FailPending();
      PostToWindow(GetMainWindowHandle(), kMsgConnectionLost, 0, 0);
      break;
    }
    // The extra millisecond matches the strict comparison above: with lastSend 1000 and a limit of
    // 30000, waking at 31001 makes the heartbeat due, while 31000 would not. After a busy pass
    // there is no wait, as more may be queued.
    if (!busy && !m_bStop) clock.WaitUntil(m_signal, lastSend + kHeartbeatIdleMs + 1);
  }
  EndConnection();
  DetachQueues();
}
