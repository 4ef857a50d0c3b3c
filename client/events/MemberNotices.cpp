/*
 * Applies joins and departures in a multi-person conversation to its window, the message box and
 * the recent pane. Both handlers look up the window by creator and chat id. A hidden window gets a
 * notice stored in the message box, a shown one flashes, and either is told of the change. The
 * recent pane's members are brought up to date at the end, even when no window exists.
 */
#include "MemberNotices.h"

#include <QStringList>

#include <algorithm>
#include <iterator>
#include <vector>

#include "ChatLogStatements.h"
#include "ChatWindows.h"
#include "IncomingMessageHost.h"
#include "MessageBoxHost.h"
#include "MessageBoxStore.h"
#include "MultiChatRecords.h"
#include "TextLists.h"
#include "UiThread.h"

namespace {

bool Contains(const std::vector<std::int32_t>& ids, std::int32_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

std::vector<std::int32_t> IdsOf(const QString& text) {
  std::vector<std::int32_t> ids;
  SplitIdList(ids, text);
  return ids;
}

// Drops every occurrence of the id and keeps the order of the rest.
std::vector<std::int32_t> Without(const std::vector<std::int32_t>& ids, std::int32_t id) {
  std::vector<std::int32_t> kept;
  std::copy_if(ids.begin(), ids.end(), std::back_inserter(kept),
               [id](std::int32_t each) { return each != id; });
  return kept;
}

}  // namespace

CMemberNotices::CMemberNotices(MessageBoxHost& box, IncomingMessageHost& host,
                               CMessageBoxStore& store)
    : m_box(box), m_host(host), m_store(store) {}

// The record is owned here and freed on every way out, including the early returns.
void CMemberNotices::OnMultiChatJoined(std::unique_ptr<MultiChatInviteRecord> record) {
  PQ_ASSERT_UI_THREAD();
  if (!record) return;
  const std::int32_t ownId = m_box.OwnUserId();
  // The creator id arrives as text in this record; text that is not a number gives 0.
  const std::int32_t creatorId = record->creatorId.trimmed().toInt();
  const auto chatId = static_cast<std::int32_t>(record->chatId);
  // A stored record raises no notice and no flash, but the window and the recent pane still follow
  // it.
  const bool quiet = record->stored != 0;
  const std::vector<std::int32_t> joined = IdsOf(record->addedIds);
  const std::vector<std::int32_t> present = IdsOf(record->presentIds);
  const bool selfJoined = Contains(joined, ownId);
  ChatWindows* windows = m_host.Windows();
  const ChatWindowEntry* entry =
      windows ? windows->FindGroupChatWindow(creatorId, chatId) : nullptr;
  ChatDlgCalls& chat = ChatDlgCalls::Current();

  if (entry) {
    // The handle is copied, so the steps below do not need the entry again after calls that reach
    // the windows.
    const HWND window = entry->window;
    if (chat.HasLeftConversation(window)) {
      // This return also skips the recent pane's update at the end: a conversation the user has
      // left does not follow the others who join.
      if (!selfJoined) return;
      // The user was brought back into the conversation.
      std::vector<std::int32_t> members{creatorId, chatId};
      // The window's list starts with creator and chat id, followed by the other members. With
      // creator 3, chat 12, own id 7 and present "5,7,9", the window gets {3, 12, 5, 9}. The
      // recent pane takes creator and chat apart, so it gets just {5, 9}.
      const std::vector<std::int32_t> others = Without(present, ownId);
      members.insert(members.end(), others.begin(), others.end());
      chat.SetMembers(window, members);
      m_host.SaveRecentGroup(creatorId, chatId, others);
    }
    // Hidden and shown windows are handled apart: a hidden one is announced through the message
    // box here, a shown one flashes further down.
    if (!ChatWindows::IsShown(window) && !quiet) {
      QStringList names;
      for (const std::int32_t id : joined) {
        // The user's own name is left out; when he is among those who joined, the notice uses its
        // own sentence instead of this list.
        if (id != ownId) names.append(m_box.DisplayName(id));
      }
      CMessageBoxStore::MemberChange change;
      change.kind = CMessageBoxStore::MemberChange::Kind::Joined;
      change.creatorId = creatorId;
      change.chatId = chatId;
      change.joinedIds = record->addedIds;
      change.selfJoined = selfJoined;
      change.selfJoinedMembers = record->presentIds;
      change.time = record->time;
      // With A and B joining, the text reads "A,B 加入了本次会话"; if the user is one of them, it speaks
      // only of him.
      change.text = selfJoined ? QStringLiteral("您已加入本次会话")
                               : names.join(u',') + QStringLiteral(" 加入了本次会话");
      m_store.StoreSessionMemberNotice(change);
      // Flashing comes after the notice is stored, and only for a message box window that is
      // already open.
      if (m_box.MessageBoxWindowOpen()) m_box.FlashMessageBoxWindow();
    }
    // The window is told whether hidden or shown, and for stored records too.
    chat.OnMemberJoined(window, record->addedIds, record->time);
    if (ChatWindows::IsShown(window) && !quiet) chat.FlashForMessage(window);
  } else if (selfJoined && FindMultiLogId(creatorId, chatId) != 0) {
    // Without a window, the conversation is saved again only when the user himself joined and a
    // log of it exists; for other joins only the member update below is made.
    m_host.SaveRecentGroup(creatorId, chatId, Without(present, ownId));
  }
  m_host.AddRecentGroupMembers(creatorId, chatId, record->addedIds);
}

void CMemberNotices::OnMultiChatMemberLeft(std::unique_ptr<MultiChatMemberRecord> record) {
  PQ_ASSERT_UI_THREAD();
  if (!record) return;
  const std::int32_t ownId = m_box.OwnUserId();
  const auto creatorId = static_cast<std::int32_t>(record->creatorId);
  const auto chatId = static_cast<std::int32_t>(record->chatId);
  const auto memberId = static_cast<std::int32_t>(record->memberId);
  const bool quiet = record->stored != 0;
  ChatWindows* windows = m_host.Windows();
  const ChatWindowEntry* entry =
      windows ? windows->FindGroupChatWindow(creatorId, chatId) : nullptr;
  // Without a window no notice is stored; only the recent pane follows the departure.
  if (entry) {
    const HWND window = entry->window;
    ChatDlgCalls& chat = ChatDlgCalls::Current();
    if (!ChatWindows::IsShown(window) && !quiet) {
      CMessageBoxStore::MemberChange change;
      change.kind = CMessageBoxStore::MemberChange::Kind::Left;
      change.creatorId = creatorId;
      change.chatId = chatId;
      change.memberId = memberId;
      change.time = record->time;
      // The user's own leaving has a sentence without a name; otherwise the member's display name
      // comes first.
      change.text = memberId == ownId
                        ? QStringLiteral("您已退出本次会话")
                        : m_box.DisplayName(memberId) + QStringLiteral(" 退出了本次会话");
      m_store.StoreSessionMemberNotice(change);
      if (m_box.MessageBoxWindowOpen()) m_box.FlashMessageBoxWindow();
    }
    // As with joining, the window learns of the departure in every case, after any notice has been
    // stored.
    chat.OnMemberLeft(window, memberId, record->time);
    if (ChatWindows::IsShown(window) && !quiet) chat.FlashForMessage(window);
  }
  // The user leaving takes the conversation out of the recent pane.
  m_host.RemoveRecentGroupMember(creatorId, chatId, memberId);
}
