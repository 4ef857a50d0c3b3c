// The read reports and the calls for attention of a conversation window.

#include "ChatAttention.h"

#include <QWidget>

#include <span>

#include "ChatConversation.h"
#include "ContactModelCalls.h"
#include "ReadMarks.h"
#include "WindowAttention.h"

namespace {

// The read-report key of a conversation: type 3 (0, group id), 2 (creator, chat id) or
// 1 (peer, 0).
struct ConversationKey {
  std::int32_t type = 1;
  std::int32_t first = 0;
  std::int32_t second = 0;
};

// A visitor conversation has the same form of key as a one-to-one one, and so does a kind without
// a case of its own.
ConversationKey KeyOf(const ChatConversation& chat) {
  switch (chat.Kind()) {
    case ChatKind::PublicGroup:
      return {3, 0, static_cast<std::int32_t>(chat.GroupFields().id)};
    case ChatKind::MultiPerson:
      return {2, chat.CreatorId(), chat.ChatId()};
    case ChatKind::OneToOne:
    case ChatKind::Visitor:
      break;
  }
  return {1, chat.PeerId(), 0};
}

}  // namespace

ChatAttention::ChatAttention(QWidget& window, const ChatConversation& chat,
                             std::function<bool(bool on)> flashTab)
    : m_window(window), m_chat(chat), m_flashTab(std::move(flashTab)) {}

void ChatAttention::Activated() {
  ReportMessagesRead();
  // Clears the flag without calling Stop, so a later FlashForMessage(0) finds no request to
  // withdraw.
  m_flashFlag = false;
}

void ChatAttention::ReportMessagesRead() {
  const ConversationKey key = KeyOf(m_chat);
  const std::int64_t stamp =
      ContactModelCalls::Current().FindMessageStamp(key.type, key.first, key.second);
  // HasMessageStamp takes a stamp of 0 for none, and 0 is not above the starting value, so nothing
  // is sent for it. After 500 has been reported, another 500 is skipped and 501 goes out.
  if (static_cast<std::uint64_t>(stamp) <= m_lastReportedStamp) return;
  const MessageBoxReference item{static_cast<std::uint32_t>(key.type), 1,
                                 static_cast<std::uint32_t>(key.first),
                                 static_cast<std::uint32_t>(key.second), stamp};
  SendMessagesRead(std::span(&item, 1));
  m_lastReportedStamp = static_cast<std::uint64_t>(stamp);
}

bool ChatAttention::HasMessageStamp() const {
  const ConversationKey key = KeyOf(m_chat);
  return ContactModelCalls::Current().FindMessageStamp(key.type, key.first, key.second) != 0;
}

// m_lastReportedStamp is left alone, so a stamp that was already reported is not sent again if it
// reappears in the list.
void ChatAttention::ForgetMessageStamp() {
  const ConversationKey key = KeyOf(m_chat);
  ContactModelCalls::Current().RemoveMessageStamp(key.type, key.first, key.second);
}

void ChatAttention::FlashForMessage(int value) {
  if (!m_chat.State().created) return;
  // The tab is asked first, for stopping as well as for starting; the window's own alert is used
  // when the tab reports that the window is not docked.
  if (m_flashTab(value == 1)) return;
  if (m_window.isActiveWindow()) return;
  if (value == 1) {
    WindowAttention::Current().Alert(&m_window);
    m_flashFlag = true;
  } else if (m_flashFlag) {
    WindowAttention::Current().Stop(&m_window);
    m_flashFlag = false;
  }
}
