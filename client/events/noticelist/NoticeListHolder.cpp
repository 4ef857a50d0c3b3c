/*
 * Owns the notice windows and carries out their requests against the stores. Rows hold no link to
 * their source, so read marks and request answers find the entry again by comparing fields, and
 * one that has gone in the meantime is left alone. A closing window reports back through Closed(),
 * which passes it from its slot to Qt's deferred deletion. The services given to the constructor
 * are held by reference and must outlive the holder.
 */
#include "NoticeListHolder.h"

#include "BCMenu.h"
#include "BroadcastWindowCalls.h"
#include "ChatWindows.h"
#include "ContactDlgTypes.h"
#include "ContactModelCalls.h"
#include "DisplayNames.h"
#include "FriendRequests.h"
#include "GroupCheckRecords.h"
#include "IncomingMessageHost.h"
#include "MessageBoxHost.h"
#include "MessageBoxStore.h"
#include "MsgChatListDlg.h"
#include "NoticeRows.h"
#include "ReadMarks.h"
#include "TextLists.h"
#include "UiThread.h"

namespace {

// This is a lookup key, so it must match the one the unread session was stored under.
constexpr char16_t kFriendVerifyKey[] = u"好友验证消息";

}  // namespace

NoticeListHolder::NoticeListHolder(CMessageBoxStore& store, CGroupCheckRecords& records,
                                   MessageBoxHost& box, IncomingMessageHost& incoming,
                                   ChooseFromMenu choose)
    : m_store(store), m_records(records), m_box(box), m_incoming(incoming),
      m_choose(std::move(choose)) {
  if (!m_choose) {
    m_choose = [](QWidget*, const QPoint& at) {
      BCMenu menu;
      // The items carry the window's own command numbers, so the menu's result can go to
      // OnCommand() unchanged.
      menu.AppendODMenu(QStringLiteral("同意"), 0, CMsgChatListDlg::kAgree);
      menu.AppendODMenu(QStringLiteral("拒绝"), 0, CMsgChatListDlg::kRefuse);
      return static_cast<int>(TrackSkinPopupMenuAt(at.x(), at.y(), nullptr, &menu));
    };
  }
  NoticeListCalls::Register(this);
}

NoticeListHolder::~NoticeListHolder() {
  // Unregisters only itself: if another holder has registered since, that one stays in place.
  if (&NoticeListCalls::Current() == this) NoticeListCalls::Register(nullptr);
}

// Null for a mode out of range and for a mode without an open window. The holder keeps ownership.
CMsgChatListDlg* NoticeListHolder::Window(int mode) const {
  return mode >= 0 && mode <= 2 ? m_windows[static_cast<std::size_t>(mode)].get() : nullptr;
}

void NoticeListHolder::OpenNoticeList(int mode) {
  PQ_ASSERT_UI_THREAD();
  if (mode < 0 || mode > 2) return;
  // Runs on every request, also when the window is merely restored, whereas the count of unread
  // verifications is reset only when a new window is built.
  if (mode == CMsgChatListDlg::kFriendRequests) {
    if (ChatWindows* windows = m_incoming.Windows())
      windows->RemoveUnreadSessionKey(QString::fromUtf16(kFriendVerifyKey), true, true, true, true);
  }
  std::unique_ptr<CMsgChatListDlg>& window = m_windows[static_cast<std::size_t>(mode)];
  if (window) {
    window->ShowRestore();
    return;
  }
  // The slot is filled before Open() runs, so another request arriving meanwhile finds this window
  // instead of building a second.
  window = std::make_unique<CMsgChatListDlg>(*this, mode);
  window->Open();
  window->raise();
  window->activateWindow();
}

std::vector<NoticeRow> NoticeListHolder::Rows(int mode) {
  if (mode == CMsgChatListDlg::kFriendRequests) {
    return FriendRequestRows(m_records.Records(), [](std::int32_t type, std::int32_t peer) {
      return FriendResultText(type, peer, QString());
    });
  }
  std::vector<NoticeRow> rows;
  // A failed read leaves the rows empty, so the window then opens with an empty list.
  LoadNoticeRows(mode, rows);
  return rows;
}

std::map<std::int32_t, QString> NoticeListHolder::NameMap() {
  std::map<std::int32_t, QString> names;
  LoadDisplayNameMap(1, names);
  LoadDisplayNameMap(2, names);
  return names;
}

std::int32_t NoticeListHolder::OwnUserId() {
  return m_box.OwnUserId();
}

void NoticeListHolder::ResetVerifyCount() {
  m_records.ResetUnreadCount();
}

void NoticeListHolder::MarkBroadcastRead(const NoticeRow& row) {
  if (ContactModelCalls::Current().OwnRecord().m_nState == 0) return;  // not signed in
  if (row.partner == CMsgChatListDlg::kRefusedNotice) {
    // Every boxed refusal notice with this text goes.
    std::vector<MsgBoxEntry> notices;
    // The matches are copied out first, because removing entries changes the store this loop is
    // walking.
    for (const MsgBoxEntry& entry : m_store.Entries())
      if (entry.type == 3 && entry.subject == row.body && entry.serverId == 0)
        notices.push_back(entry);
    for (const MsgBoxEntry& entry : notices)
      m_store.RemoveMessageBoxEntry(entry.type, entry.peerId, 0, 0, entry.lastTime, true);
    return;
  }
  // Text, sender and time together identify the entry, and the first match ends the search.
  for (const MsgBoxEntry& entry : m_store.Entries()) {
    if (entry.type != 3 || entry.body != row.body || entry.peerId != row.sender ||
        entry.lastTime != row.time)
      continue;
    // Without a server id there is no message to report as read, and the entry stays in the box.
    if (entry.serverId == 0) return;
    // A copy, since the removal below changes the store that entry refers into. The return after
    // it keeps the loop from going on over the changed store.
    const MsgBoxEntry found = entry;
    MessageBoxReference read;
    read.kind = 8;
    read.sid = found.serverId;
    SendMessagesRead({&read, 1});
    m_store.RemoveMessageBoxEntry(3, found.peerId, found.creatorId, found.chatId, found.lastTime,
                                  true);
    m_box.RepaintRecentPane();
    return;
  }
}

void NoticeListHolder::OpenBroadcastWindow(const NoticeRow& row) {
  BroadcastShown shown;
  shown.senderId = row.sender;
  shown.time = row.time;
  if (row.partner == CMsgChatListDlg::kRefusedNotice) {
    shown.system = true;
    shown.senderName = QStringLiteral("系统");
    shown.recipientNames = m_box.DisplayName(m_box.OwnUserId());
    shown.body = row.body;
  } else {
    shown.senderName = m_box.DisplayName(row.sender);
    std::vector<std::int32_t> ids;
    SplitIdList(ids, row.partner);
    shown.recipientNames = m_incoming.NameList(ids);
    shown.recipientIds = row.partner;
    // For a plain broadcast the loader has put the text into title and emptied body, so the window
    // gets plain text and no rich text.
    shown.richBody = row.body;
    shown.body = row.title;
  }
  BroadcastWindowCalls::Current().CreateBroadcastShown(shown, true);
}

// The pointer leads into the kept records and is good only until they change.
const VerifyMessage* NoticeListHolder::FindRequest(const NoticeRow& row) const {
  for (const VerifyMessage& record : m_records.Records())
    if (record.partner == row.sender && record.type == row.requestType &&
        record.logtime == row.time)
      return &record;
  return nullptr;
}

bool NoticeListHolder::AnswerRequest(const NoticeRow& row, int answer) {
  const VerifyMessage* record = FindRequest(row);
  if (!record || row.sender == 0) return false;
  AnswerFriendRequest(static_cast<std::uint32_t>(record->partner),
                      static_cast<std::uint32_t>(record->groupsid), 0,
                      static_cast<std::uint16_t>(answer), QString());
  // Looks the request up again instead of using record, since answering may have changed the
  // records. The window drops its row only if this succeeds.
  return DeleteRequest(row);
}

bool NoticeListHolder::DeleteRequest(const NoticeRow& row) {
  const VerifyMessage* record = FindRequest(row);
  if (!record) return false;
  // Dismiss() gets a copy because record points into the very list it is to change.
  const VerifyMessage request = *record;
  m_records.Dismiss(request);
  return true;
}

int NoticeListHolder::ChooseAnswer(QWidget* over, const QPoint& screenPoint) {
  return m_choose(over, screenPoint);
}

void NoticeListHolder::RepaintRecentPane() {
  m_box.RepaintRecentPane();
}

void NoticeListHolder::Closed(int mode) {
  if (mode < 0 || mode > 2) return;
  // The window is inside one of its own handlers: it goes once that has returned.
  if (auto& window = m_windows[static_cast<std::size_t>(mode)]) window.release()->deleteLater();
}
