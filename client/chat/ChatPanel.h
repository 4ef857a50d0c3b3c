#pragma once
// The right panel of a conversation window: its tabs, where its pages meet (ChatRightTabs), the
// history pane's tab, the quick replies of a visitor window and the replies given through them,
// and the clicks of the panel's tabs, close marks and history button. Owned by the window
// (std::unique_ptr); the voice, remote-assistance and file pages stay their parts'. UI thread.

#include <QRect>

#include <memory>

#include "ChatRightTabs.h"
#include "ChatVisitorReplies.h"
#include "WinTypes.h"

class CQuickReplyDlg;
class CWnd;
class ChatConversation;
class ChatFilePage;
class ChatHistoryTab;
class ChatInputBox;
class ChatQuickReplyPage;
class ChatRemoteAssist;
class ChatVoiceCall;
class QWheelEvent;

class ChatPanel {
 public:
  // What the panel asks of its window: the tabs' and the replies' calls.
  struct WindowCalls {
    ChatRightTabs::WindowCalls tabs;
    ChatVisitorReplies::WindowCalls replies;
  };
  // rightLen, rememberedRight: the window's widths of the right panel, shown and while
  // collapsed, which the history pane widens and narrows.
  ChatPanel(CWnd& window, ChatConversation& chat, ChatFilePage& filePage, ChatVoiceCall& voiceCall,
            ChatRemoteAssist& remoteAssist, ChatInputBox& inputBox, int& rightLen,
            int& rememberedRight, WindowCalls calls);
  ~ChatPanel();

  // The panel's tabs, where its pages meet, and the history pane (ChatRightTabs).
  ChatRightTabs& RightTabs() { return *m_rightTabs; }
  const ChatRightTabs& RightTabs() const { return *m_rightTabs; }
  const ChatHistoryTab& HistoryTab() const { return *m_historyTab; }
  // The replies of a visitor window: the checks, the thumbnails, the transfer button and the
  // quick replies (ChatVisitorReplies).
  ChatVisitorReplies& VisitorReplies() { return *m_visitorReplies; }
  // The quick-reply panel of a visitor window (null in other windows).
  CQuickReplyDlg* QuickReplyPanel() const;

  // Visitor windows: the quick-reply panel, hidden, its items posted to owner.
  void Make(HWND owner);
  // The history pane at the side pane's place; the pages and the tabs follow the chosen tab
  // and the panel's width.
  void Place(const QRect& sidePane);
  // An element's click: the history button, a tab or a tab's close mark; false for another.
  bool OnElementClick(int id);
  // The window closes: the quick replies keep their state.
  void Close();

 private:
  CWnd& m_window;
  ChatConversation& m_chat;
  std::unique_ptr<ChatHistoryTab> m_historyTab;
  std::unique_ptr<ChatQuickReplyPage> m_quickReplies;  // visitor windows: made with the controls
  std::unique_ptr<ChatRightTabs> m_rightTabs;
  std::unique_ptr<ChatVisitorReplies> m_visitorReplies;
};
