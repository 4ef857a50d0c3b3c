/*
 * Builds the parts of a conversation window's right side and passes calls on to them, deciding
 * little itself. Clicks come in by element id and go to the tab host or are declined. The
 * quick-reply page is created in Make for a visitor conversation alone, while Close saves its
 * state whatever the kind.
 */
#include "ChatPanel.h"

#include "ChatConversation.h"
#include "ChatElementIds.h"
#include "ChatHistoryTab.h"
#include "ChatQuickReplyPage.h"
#include "ChatTabStrip.h"
#include "Wnd.h"

namespace {

using namespace ChatElement;

}  // namespace

// The initialisers follow the members' declaration order: the tab host takes *m_historyTab and
// *m_quickReplies by reference, so both must be declared before it, and thus also outlive it.
ChatPanel::ChatPanel(CWnd& window, ChatConversation& chat, ChatFilePage& filePage,
                     ChatVoiceCall& voiceCall, ChatRemoteAssist& remoteAssist,
                     ChatInputBox& inputBox, int& rightLen, int& rememberedRight, WindowCalls calls)
    : m_window(window),
      m_chat(chat),
      m_historyTab(std::make_unique<ChatHistoryTab>(m_chat)),
      m_quickReplies(std::make_unique<ChatQuickReplyPage>()),
      m_rightTabs(std::make_unique<ChatRightTabs>(
          m_window, m_chat, *m_historyTab, filePage, voiceCall, remoteAssist, *m_quickReplies,
          rightLen, rememberedRight, std::move(calls.tabs))),
      m_visitorReplies(std::make_unique<ChatVisitorReplies>(m_window, m_chat, inputBox,
                                                            std::move(calls.replies))) {}

// Defined here, where the page types held by unique_ptr are complete.
ChatPanel::~ChatPanel() = default;

CQuickReplyDlg* ChatPanel::QuickReplyPanel() const {
  return m_quickReplies->Panel();
}

void ChatPanel::Make(HWND owner) {
  if (m_chat.Kind() == ChatKind::Visitor) {
    m_quickReplies->Create(&m_window, owner);
  }
}

void ChatPanel::Place(const QRect& sidePane) {
  m_historyTab->Place(sidePane);
}

bool ChatPanel::OnElementClick(int id) {
  switch (id) {
    case kHistory:
      m_rightTabs->OnHistoryButton();
      return true;
    case kTabParticipants:
    case kTabFiles:
    case kTabHistory:
    case kTabVoice:
    case kTabRemote:
    case kTabQuickReply:
      m_rightTabs->OnTabClick(ChatTabStrip::TabOfElement(id));
      return true;
    case kCloseFilesTab:
      m_rightTabs->CloseFilesTab();
      return true;
    case kCloseHistoryTab:
      m_rightTabs->CloseHistoryTab();
      return true;
    case kCloseVoiceTab:
      m_rightTabs->CloseVoiceTab();
      return true;
    default:
      // False tells the caller that the click is still unhandled.
      return false;
  }
}

void ChatPanel::Close() {
  m_quickReplies->SaveState();
}
