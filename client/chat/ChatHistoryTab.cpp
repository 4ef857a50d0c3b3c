// The history tab: the pane made at its first opening, its newest page read when it opens and
// after stored messages, and the message manager.

#include "ChatHistoryTab.h"

#include "CallRecorder.h"
#include "ChatConversation.h"
#include "ChatHistoryPane.h"
#include "ChatLogStatements.h"
#include "ChatWindowSizes.h"
#include "HistoryCalls.h"

namespace {

// The history kind of a conversation for the pane and the message manager: 1 a contact, 7 +
// the visitor type for a visitor (10 for type 4).
std::int32_t HistoryKindOf(bool visitor, int visitorType) {
  if (!visitor) return 1;
  return visitorType == 4 ? 10 : visitorType + 7;
}

}  // namespace

ChatHistoryTab::ChatHistoryTab(ChatConversation& conversation) : m_chat(conversation) {
  m_readSoon.setSingleShot(true);
  m_readSoon.setInterval(0);
  QObject::connect(&m_readSoon, &QTimer::timeout, [this] {
    if (m_pane && m_shown && m_pane->ShowsNewestPage()) LoadNewest();
  });
}

ChatHistoryTab::~ChatHistoryTab() = default;

bool ChatHistoryTab::Toggle(CWnd* window) {
  if (!m_pane) {
    m_pane = ChatHistoryPaneFactory::Current().CreatePane(window);
    if (!m_pane) {
      CallRecorder::Record(u"conversation windows",
                           u"open the history pane of a conversation window");
      return false;
    }
  }
  const bool visitor = m_chat.Kind() == ChatKind::Visitor;
  m_pane->SetConversation(visitor, HistoryKindOf(visitor, m_chat.VisitorType()));
  m_shown = !m_shown;
  return true;
}

void ChatHistoryTab::LoadNewest() {
  if (ChatSizes::IsGroupKind(m_chat.Kind()))
    m_pane->LoadGroupLogId(m_chat.CreatorId(), m_chat.ChatId());
  else
    m_pane->LoadSinglePage(m_chat.PeerId(), -1);
}

void ChatHistoryTab::MessageStored() {
  if (m_pane && m_shown && !m_readSoon.isActive()) m_readSoon.start();
}

void ChatHistoryTab::ShowOnPage(bool chosen) {
  if (m_pane) m_pane->ShowOnPage(chosen && m_shown);
}

void ChatHistoryTab::Place(const QRect& page) {
  if (m_pane) m_pane->Widget()->setGeometry(page);
}

QWidget* ChatHistoryTab::ScrolledView() const {
  return m_pane && m_shown ? m_pane->ScrolledView() : nullptr;
}

void ChatHistoryTab::OpenManager() {
  if (ChatSizes::IsGroupKind(m_chat.Kind())) {
    if (m_chat.MultiLogId() == -1) {
      const std::int32_t found = FindMultiLogId(m_chat.CreatorId(), m_chat.ChatId());
      if (found > 0) m_chat.SetMultiLogId(found);
    }
    HistoryCalls::Current().OpenHistoryFor(1, m_chat.MultiLogId(), true);
  } else {
    const bool visitor = m_chat.Kind() == ChatKind::Visitor;
    HistoryCalls::Current().OpenHistoryFor(HistoryKindOf(visitor, m_chat.VisitorType()),
                                           m_chat.PeerId(), false);
  }
}
