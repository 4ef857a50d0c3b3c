/*
 * Owns the message box window and answers its questions by passing them to the store, the records,
 * the chat windows and the contact functions. OpenOrRestore makes the window with this object as
 * its host, and Closed lets go of it and keeps the splitter for the next one. The entry methods
 * share a pattern: they look for the conversation's chat window by peer id for type 1, or by
 * creator and chat id for type 2, and act according to whether it exists. The store, records and
 * both hosts are held by reference and must outlive this object.
 */
#include "MessageBoxWindowHolder.h"

#include <QDateTime>

#include "BroadcastWindowCalls.h"
#include "ChatDlgCalls.h"
#include "ChatFileCalls.h"
#include "ChatWindows.h"
#include "ContactDlgTypes.h"
#include "ContactStatements.h"
#include "FriendFollowUps.h"
#include "GroupCheckRecords.h"
#include "GroupCommands.h"
#include "IncomingMessageHost.h"
#include "MessageBoxContacts.h"
#include "MessageBoxExDlg.h"
#include "MessageBoxExLayout.h"
#include "MessageBoxHost.h"
#include "MessageBoxStore.h"
#include "PendingNotices.h"
#include "PublicGroupInfo.h"
#include "SessionPaths.h"
#include "ShowMsgBox.h"
#include "TextLists.h"
#include "TransferRequests.h"
#include "TrayIconMainWindowCalls.h"
#include "UiThread.h"

MessageBoxWindowHolder::MessageBoxWindowHolder(CMessageBoxStore& store, CGroupCheckRecords& records,
                                               MessageBoxHost& box, IncomingMessageHost& incoming,
                                               AskUser ask, MakeTick tick)
    : m_store(store),
      m_records(records),
      m_box(box),
      m_incoming(incoming),
      m_ask(std::move(ask)),
      m_tick(std::move(tick)),
      m_splitter(MessageBoxExLayout::kDefaultSplitter) {
  // Ask calls m_ask without a test, and an empty std::function would throw, so the default is put
  // in here. An empty m_tick is allowed and is tested in OpenOrRestore.
  if (!m_ask) {
    m_ask = [](QWidget* over, const QString& text, const QString& title, int buttons) {
      return ShowMsgBox(over, text, 0, title, 1, buttons);
    };
  }
}

// Defined here, where CMessageBoxExDlg is a complete type, because the unique_ptr member needs
// that to delete the window.
MessageBoxWindowHolder::~MessageBoxWindowHolder() = default;

void MessageBoxWindowHolder::OpenOrRestore() {
  PQ_ASSERT_UI_THREAD();
  // Restoring returns early, so pending notices are cleared just when a new window is made, not
  // when an open one is brought back.
  if (m_window) {
    m_window->ShowRestore();
    return;
  }
  m_window = m_tick ? std::make_unique<CMessageBoxExDlg>(*this, m_splitter, m_tick())
                    : std::make_unique<CMessageBoxExDlg>(*this, m_splitter);
  m_window->Open();
  ClearPendingNotices();
  m_window->raise();
  m_window->activateWindow();
}

// Without chat windows the unread marks are skipped, but the pending notices are still removed.
void MessageBoxWindowHolder::ClearPendingNotices() {
  PendingNotices* pending = m_box.Pending();
  if (!pending) return;
  // The window shows what waits: the notices go, and the contacts of open conversation windows
  // lose their unread marks.
  if (ChatWindows* windows = m_incoming.Windows()) {
    // The keys are gathered first and handled afterwards, so that neither list is being walked
    // while RemoveUnreadSessionKey runs. A key can be gathered twice when two notices carry it.
    QStringList keys;
    for (const PendingNotice& notice : pending->Notices())
      for (const ChatWindowEntry& entry : windows->Entries())
        if (entry.kind == 0 && entry.key == notice.key) keys.append(notice.key);
    for (const QString& key : keys)
      windows->RemoveUnreadSessionKey(key, true, false, false, false);
  }
  pending->RemoveAll([](const PendingNotice&) { return true; });
}

const std::vector<VerifyMessage>& MessageBoxWindowHolder::Requests() {
  return m_records.Records();
}

MsgBoxNaming MessageBoxWindowHolder::Naming() {
  return MessageBoxNaming(m_box, m_incoming);
}

QString MessageBoxWindowHolder::OwnName() {
  return m_box.DisplayName(m_box.OwnUserId());
}

QString MessageBoxWindowHolder::UserFolder() {
  return SessionPaths::UserFolder();
}

bool MessageBoxWindowHolder::OnlyOnPhone(std::int32_t contactId) {
  // The leading :: picks the free function; the member of the same name would otherwise hide it.
  // ShownOffline does the same.
  return ::OnlyOnPhone(m_incoming, contactId);
}

bool MessageBoxWindowHolder::ShownOffline(std::int32_t contactId) {
  return ::ShownOffline(m_incoming, contactId);
}

bool MessageBoxWindowHolder::PublicGroupUsable(std::int32_t groupSid) {
  PublicGroupInfo group;
  // The checks run left to right, so the group's fields are read after a successful lookup. An
  // is_del of 1 is the value that passes.
  return GetPublicGroupBySid(groupSid, group) && group.is_del == 1 &&
         ContainsOwnId(group, m_box.OwnUserId());
}

// Tries an existing window first and otherwise opens a new one. Entries of other types, and calls
// made while there are no chat windows, do nothing.
void MessageBoxWindowHolder::OpenChat(const MsgBoxEntry& entry) {
  ChatWindows* windows = m_incoming.Windows();
  if (!windows || (entry.type != 1 && entry.type != 2)) return;
  // A conversation that has its window (made hidden when its messages came): shown with them,
  // its unread marks cleared.
  const ChatWindowEntry* open = entry.type == 1
                                    ? windows->FindSingleChatWindow(entry.peerId)
                                    : windows->FindGroupChatWindow(entry.creatorId, entry.chatId);
  if (open) {
    // The key is copied before the calls into windows, so that the second call does not depend on
    // the entry still being where open points.
    const QString key = open->key;
    windows->ActivateWindowOf(key);
    windows->RemoveUnreadSessionKey(key, true, true, true, false);
    return;
  }
  if (entry.type == 1) {
    windows->OpenChatWindow(entry.peerId, false);
    return;
  }
  // A group needs a chat id. With a creator the members come from the entry, and fewer than two
  // ids stop the opening; with creator 0 the chat id is looked up as a public group's server id,
  // and the members come from that group.
  if (entry.chatId == 0) return;
  std::vector<std::int32_t> members;
  if (entry.creatorId != 0) {
    SplitIdList(members, entry.members);
    if (members.size() < 2) return;
  } else {
    PublicGroupInfo group;
    if (!GetPublicGroupBySid(entry.chatId, group)) return;
    SplitIdList(members, group.member);
  }
  windows->OpenGroupChat(entry.creatorId, entry.chatId, members, false);
}

bool MessageBoxWindowHolder::OpenBroadcast(const MsgBoxEntry& entry) {
  BroadcastShown shown;
  const std::int32_t own = m_box.OwnUserId();
  // The member text must be exactly the sender's id to count as a system notice: members "1001"
  // with peer 1001 match. Text that is not one plain number converts to 0, so a list of several
  // ids goes to the broadcast branch.
  if (entry.members.toInt() == entry.peerId) {
    // A notice of the system: kept with the user as both its sender and its receivers.
    shown.system = true;
    shown.senderName = QStringLiteral("系统");
    shown.recipientNames = m_box.DisplayName(own);
    shown.body = entry.subject;
    shown.time = QDateTime::currentSecsSinceEpoch();
  } else {
    std::vector<std::int32_t> ids;
    SplitIdList(ids, entry.members);
    shown.senderId = entry.peerId;
    shown.senderName = m_box.DisplayName(entry.peerId);
    shown.body = entry.subject;
    shown.richBody = entry.body;
    shown.time = entry.lastTime;
    // The user's own broadcast passes its receivers on as the stored id list. A received one gets
    // their names and the server id instead.
    if (entry.peerId == own) {
      shown.recipientIds = entry.members;
    } else {
      shown.recipientNames = m_incoming.NameList(ids);
      shown.serverId = entry.serverId;
    }
  }
  // A null window handle means that nothing was shown, which the caller learns as false.
  return BroadcastWindowCalls::Current().CreateBroadcastShown(shown, true) != HWND{};
}

// Has three outcomes: without a chat window the stored offers are refused, with a visible one
// nothing happens, and with a hidden one the refusals go through that window. Having no chat
// windows at all counts as the first case.
void MessageBoxWindowHolder::RefuseConversation(const MsgBoxEntry& entry) {
  ChatWindows* windows = m_incoming.Windows();
  const ChatWindowEntry* open = nullptr;
  if (windows && entry.type == 1) {
    open = windows->FindSingleChatWindow(entry.peerId);
  } else if (windows && entry.type == 2) {
    open = entry.creatorId == 0
               ? windows->FindPublicGroupWindow(static_cast<std::uint32_t>(entry.chatId))
               : windows->FindGroupChatWindow(entry.creatorId, entry.chatId);
  }
  if (!open) {
    RefuseStoredOffers(entry);
    return;
  }
  // A window on screen lets the user answer there; one never shown refuses what waits for it.
  if (ChatWindows::IsShown(open->window)) return;
  TrayIconMainWindowCalls::Current().HideFileTipOf(open->key);
  ChatFileCalls::Current().RefuseWaitingOffers(open->window);
  // Calls and remote assistance are cancelled for one-to-one conversations alone; a group is
  // finished once its file offers are refused.
  if (entry.type != 1) return;
  ChatDlgCalls& chat = ChatDlgCalls::Current();
  // A cancel goes out just for a voice invitation, and for assistance states 1 and 3; in other
  // states nothing is sent.
  if (chat.CallStateOf(open->window).voiceInvited) chat.SendVoiceCancel(open->window);
  const int assistance = chat.RemoteAssistanceState(open->window);
  if (assistance == 1 || assistance == 3) chat.SendRemoteAssistCancel(open->window);
}

void MessageBoxWindowHolder::RefuseStoredOffers(const MsgBoxEntry& entry) {
  const std::int32_t own = m_box.OwnUserId();
  for (const MsgBoxItem& item : m_store.Items()) {
    // An item is refused when it belongs to this entry, is a file (2) or folder (3) offer, has
    // state 0 or 1 and came from someone else. A type 3 item in state 1 from another user thus
    // reaches CancelFolder, while the same item in state 2 is passed over. The stored items are
    // not changed here.
    if (item.entryId != entry.id || (item.itemType != 2 && item.itemType != 3)) continue;
    if ((item.state != 0 && item.state != 1) || item.senderId == own) continue;
    const auto sender = static_cast<std::uint32_t>(item.senderId);
    const auto receiver = static_cast<std::uint32_t>(own);
    const auto file = static_cast<std::uint32_t>(item.fileId);
    if (item.itemType == 3)
      CancelFolder(sender, receiver, file);
    else
      CancelFile(sender, receiver, file);
  }
}

void MessageBoxWindowHolder::DropConversationKey(const MsgBoxEntry& entry) {
  ChatWindows* windows = m_incoming.Windows();
  if (!windows || (entry.type != 1 && entry.type != 2)) return;
  const ChatWindowEntry* open = entry.type == 1
                                    ? windows->FindSingleChatWindow(entry.peerId)
                                    : windows->FindGroupChatWindow(entry.creatorId, entry.chatId);
  // The key is known from the chat window alone, so without one the unread list stays as it is.
  if (!open || open->key.isEmpty()) return;
  // Taken by reference, so that the removal changes the list of the chat windows and not a copy.
  // The first match is removed, and a key that is not there is no error.
  QStringList& unread = windows->UnreadSessions();
  const qsizetype at = unread.indexOf(open->key);
  if (at >= 0) unread.removeAt(at);
}

QString MessageBoxWindowHolder::RequestText(const MsgBoxEntry& request) {
  // Types from 31 up are looked up in the records, where partner, time and type must all match,
  // since one partner can have several requests. If no record matches, the text comes from
  // FriendResultText, as it does for types below 31.
  if (request.type >= 31) {
    for (const VerifyMessage& record : m_records.Records())
      if (record.partner == request.peerId && record.logtime == request.lastTime &&
          record.type == request.type)
        return CGroupCheckRecords::FormatCheckMessage(record.opname, record.groupname, record.type,
                                                      record.remark);
  }
  return FriendResultText(request.type, request.peerId, QString());
}

void MessageBoxWindowHolder::DismissRequest(const VerifyMessage& request) {
  m_records.Dismiss(request);
}

void MessageBoxWindowHolder::DeleteAllRequests() {
  m_records.DismissAll();
}

void MessageBoxWindowHolder::OpenRequest(const VerifyMessage& request) {
  ShowFriendLimitMessage(static_cast<std::uint32_t>(request.partner),
                         static_cast<std::uint32_t>(request.type),
                         static_cast<std::uint32_t>(request.groupsid),
                         static_cast<std::uint32_t>(request.logtime), false, request.remark);
}

int MessageBoxWindowHolder::Ask(QWidget* over, const QString& text, const QString& title,
                                int buttons) {
  return m_ask(over, text, title, buttons);
}

void MessageBoxWindowHolder::Closed(int splitter) {
  // Release empties m_window at once, so IsOpen is already false and OpenOrRestore can make a new
  // window before the old one is deleted. A second call finds no window and just stores the
  // splitter.
  m_splitter = splitter;
  // The window is inside one of its own handlers: it goes once that has returned.
  if (m_window) m_window.release()->deleteLater();
}
