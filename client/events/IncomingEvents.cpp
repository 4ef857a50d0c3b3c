/*
 * Receives the main window's chat, membership, shake and friend messages and passes each to the
 * object that handles it. Received messages enter m_queue, which hands them to m_messages;
 * undelivered reports, membership changes, shakes and read marks run through the same queue, so
 * they keep their place behind messages that still wait. While a slice of the queue is worked off,
 * m_store holds back its message-box rows and writes them at the end. The remaining methods mostly
 * forward to those objects, and some only record the call when their handler is not set.
 */
#include "IncomingEvents.h"

#include <QDateTime>
#include <QStringList>

#include "CallRecorder.h"
#include "FriendRoutines.h"
#include "GroupCheckRecords.h"
#include "GroupVerifyCommands.h"
#include "IncomingMessageHost.h"
#include "KivDlg.h"
#include "MainWindowMessages.h"
#include "MessageBoxHost.h"
#include "PendingNotices.h"
#include "ReceiveFolder.h"
#include "ShowMsgBox.h"
#include "TimingMarks.h"
#include "TipsCalls.h"
#include "UiThread.h"
#include "UpdaterHandOver.h"
#include "VisitorSessions.h"

namespace {

void Record(QStringView what) {
  CallRecorder::Record(u"incoming events", what);
}

}  // namespace

// Members are built in the order of their declaration, not of this list, so m_store must stay
// declared ahead of the four members that are given it. The lambdas hold host and incoming by
// reference, so both have to outlive this object.
CIncomingEvents::CIncomingEvents(MessageBoxHost& host, IncomingMessageHost& incoming,
                                 CGroupCheckRecords& records)
    : m_host(host),
      m_incoming(incoming),
      m_records(records),
      m_store(host),
      m_fileOffers(
          m_store, [&host] { return host.OwnUserId(); },
          [&host](std::int32_t id) { return host.DisplayName(id); },
          [] { return QDateTime::currentSecsSinceEpoch(); }),
      m_verifyNotices(host, records),
      m_messages(host, incoming, m_store),
      m_memberNotices(host, incoming, m_store),
      m_shakes(host, incoming, m_store, [] { return QDateTime::currentSecsSinceEpoch(); }),
      m_services([&incoming](std::int32_t id) { return incoming.Contact(id); },
                 [&incoming] { return incoming.OwnRecord(); }),
      m_folderCheck([](const QString& title, const QString& text) {
        TipsCalls::Current().ShowNoticeBubble(title, text);
      }),
      m_queue([this](std::unique_ptr<ReceivedMessage> message) {
        return m_messages.Present(std::move(message));
      },
              PlayMessageSound) {
  // A slice's message-box rows are written together at its end, in its transaction.
  m_queue.SetSliceHooks(
      [this, &incoming] {
        // The updates begin before rows are held, and the closing hook undoes the two steps in
        // reverse.
        incoming.BeginUpdates();
        m_store.HoldRows();
      },
      [this, &incoming] {
        // Must come before EndUpdates; rows written after it would fall outside the slice's
        // transaction.
        m_store.WriteHeldRows();
        incoming.EndUpdates();
      });
  m_routes.On(kMsgReceivedMessage, [this](WPARAM, std::unique_ptr<ReceivedMessage> message) {
    // Marked on arrival, before the queue can delay the message, so the time spent waiting is not
    // hidden.
    TimingMarks::Mark("recv.ui");
    m_queue.QueueMessage(std::move(message));
  });
  m_routes.On(kMsgMessageNotDelivered,
              [this](WPARAM code, std::unique_ptr<ReceivedMessage> message) {
                // The code is copied and the message moved into the event, since both must last
                // until it runs. The lambda is mutable because running it moves the message on.
                m_queue.RunInOrder([this, code, message = std::move(message)]() mutable {
                  m_messages.OnMessageNotDelivered(code, std::move(message));
                });
              });
  m_routes.On(kMsgMultiChatJoined, [this](WPARAM, std::unique_ptr<MultiChatInviteRecord> record) {
    m_queue.RunInOrder([this, record = std::move(record)]() mutable {
      m_memberNotices.OnMultiChatJoined(std::move(record));
    });
  });
  m_routes.On(kMsgMultiChatMemberLeft,
              [this](WPARAM, std::unique_ptr<MultiChatMemberRecord> record) {
                // Out of order, a member could be shown as gone before his earlier messages
                // appear.
                m_queue.RunInOrder([this, record = std::move(record)]() mutable {
                  m_memberNotices.OnMultiChatMemberLeft(std::move(record));
                });
              });
  m_routes.On(kMsgWindowShake, [this](WPARAM, std::unique_ptr<WindowShakeRecord> record) {
    m_queue.RunInOrder([this, record = std::move(record)]() mutable {
      m_shakes.OnIncomingShake(std::move(record));
    });
  });
  m_routes.On(kMsgSendRefusedNotice, [this](WPARAM, std::unique_ptr<QString> text) {
    // Not queued, so the notice may appear ahead of received messages that still wait.
    m_messages.Notices().OnSendRefusedNotice(std::move(text));
  });
  // Replays of group verification messages: filed quietly, neither counted nor announced.
  m_routes.On(kMsgGroupPacketQuiet, [](WPARAM command, std::unique_ptr<PacketCopy> copy) {
    PQ_ASSERT_UI_THREAD();
    HandleVerificationMessage(command, *copy, 1);
  });
  // Friend answers and notices; a command the friend routines do not know is dropped.
  m_routes.On(kMsgFriendPacket, [](WPARAM command, std::unique_ptr<PacketCopy> copy) {
    PQ_ASSERT_UI_THREAD();
    ApplyFriendPacket(command, *copy);
  });
}

// The callback comes last, so it finds both the message-box entries and the group check records
// loaded.
void CIncomingEvents::LoadMessageBox() {
  m_store.LoadMessageBox();
  m_records.Load();
  if (m_afterLoad) m_afterLoad();
}

// Mode 1 opens the friend verification list, mode 2 the account binding guide and mode 0 the
// message box itself. Any other mode, and mode 0 while no opener is set, is only recorded.
void CIncomingEvents::OpenMessageBox(int mode) {
  if (mode == 1) {
    m_host.OpenFriendVerifyList();
  } else if (mode == 2) {
    // The guide below is shown whether or not there is a list of pending notices or a notice with
    // this key in it.
    if (PendingNotices* pending = m_host.Pending())
      pending->TakeFirst([](const PendingNotice& notice) { return notice.key == u"绑定提醒"; });
    TipsCalls::Current().ShowBindAccountGuide();
  } else if (mode == 0 && m_openWindow) {
    m_openWindow();
  } else {
    Record(QStringLiteral("open the message box (mode %1)").arg(mode));
  }
}

void CIncomingEvents::OpenHelpChat() {
  m_services.OpenHelpChat();
}

void CIncomingEvents::BeginSignatureEdit() {
  if (m_beginSignatureEdit)
    m_beginSignatureEdit();
  else
    Record(u"begin editing the signature");
}

void CIncomingEvents::StartUpgrade() {
  // The updater the user asked for; its window comes forward by itself.
  StartUpdater(QStringLiteral("513"), UpdaterWindow::Leave);
}

void CIncomingEvents::SendVisitorSessionList() {
  // Without a session object nothing is sent; the call is just recorded.
  if (m_visitorSessions)
    m_visitorSessions->SendVisitorSessionList();
  else
    Record(u"send the visitor session list");
}

void CIncomingEvents::SetVisitorRemark(std::int32_t visitorId, const QString& remark) {
  // The fallback calls the recorder directly because the remark is an argument of its own, which
  // the local Record does not take.
  if (m_visitorSessions)
    m_visitorSessions->SetVisitorRemark(visitorId, remark);
  else
    CallRecorder::Record(u"incoming events",
                         QStringLiteral("set the remark of visitor %1").arg(visitorId), remark);
}

void CIncomingEvents::ApplyVisitorNotices(const std::vector<VisitorNotice>& notices) {
  if (m_visitorSessions) {
    m_visitorSessions->ApplyVisitorNotices(notices);
    return;
  }
  // Each notice is written as visitor and kind, so visitor 12 with kind 1 and visitor 15 with kind
  // 2 are recorded as 12:1 15:2.
  QStringList listed;
  for (const VisitorNotice& notice : notices)
    listed.append(QStringLiteral("%1:%2").arg(notice.visitorId).arg(notice.kind));
  Record(QStringLiteral("apply the visitor notices %1").arg(listed.join(u' ')));
}

void CIncomingEvents::OnFriendVerifyMessage(const FriendVerifyEvent& event) {
  m_verifyNotices.OnFriendVerifyMessage(event);
}

void CIncomingEvents::ShowGroupNotice(const QString& text) {
  ShowMsgBox(CKivDlg::Instance(), text, 0, QStringLiteral("提示"), 1, 0, 1);
}

void CIncomingEvents::OnGroupVerifyMessage(GroupVerifyKind kind, const GroupVerifyFields& fields,
                                           int, std::uint32_t time,
                                           const GroupVerifyFiling& filing) {
  // The kind travels on as its plain number, so a changed value in GroupVerifyKind changes what
  // m_verifyNotices receives.
  m_verifyNotices.OnGroupVerifyMessage(static_cast<std::int32_t>(kind), fields, time, filing);
}

void CIncomingEvents::SyncMessageBoxItems(std::uint32_t kind, std::uint32_t firstId,
                                          std::uint32_t secondId, std::int64_t sid) {
  // A read mark must not overtake the message it marks, which may still wait.
  m_queue.RunInOrder([this, kind, firstId, secondId, sid] {
    // Kind 15 marks the verification notices as read and needs none of the ids. Every other kind
    // goes to the store, where the two ids and the sid select the entries.
    if (kind == 15)
      m_verifyNotices.ReadOnAnotherTerminal();
    else
      m_store.SyncMessageBoxItems(kind, static_cast<std::int32_t>(firstId),
                                  static_cast<std::int32_t>(secondId), sid);
  });
}

void CIncomingEvents::MailToContacts(const std::vector<std::int32_t>& ids) {
  m_services.MailToContacts(ids);
}

void CIncomingEvents::OpenHistoryFor(int kind, std::int32_t id, bool wholeConversation) {
  m_services.OpenHistoryFor(kind, id, wholeConversation);
}

void CIncomingEvents::CheckPersonalFolderSize() {
  m_folderCheck.Start();
}

QString CIncomingEvents::ReceiveFolderForSender(std::int32_t senderId) {
  return GetReceiveFolderForSender(senderId, LookupOf(m_incoming));
}

void CIncomingEvents::RemoveEntry(std::int32_t senderId, std::int64_t time) {
  m_store.RemoveMessageBoxEntry(3, senderId, 0, 0, time, true);
}

bool CIncomingEvents::HasEntries() {
  return m_store.HasEntries();
}

// Counts the entries of the store only; messages still waiting in m_queue are not looked at.
int CIncomingEvents::WaitingItemCount() {
  return static_cast<int>(m_store.Items().size());
}
