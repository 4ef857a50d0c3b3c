#pragma once
// The tab strip of a conversation window's right panel, where its pages meet: the chosen tab
// (1 to 6: first page, files, history, voice, remote assistance, quick replies), which tabs show
// for the pages the panel holds and where they stand above it, their close marks, the chosen
// tab's page, the history button with its menu and the history pane that widens the panel, and
// the mouse wheel that scrolls the list under the cursor. Owned by the window
// (std::unique_ptr). UI thread.

#include <functional>

#include "ChatLayout.h"

class CExControl;
class CWnd;
class ChatConversation;
class ChatFilePage;
class ChatHistoryTab;
class ChatQuickReplyPage;
class ChatRemoteAssist;
class ChatVoiceCall;
class QWheelEvent;
class QWidget;

class ChatRightTabs {
 public:
  // What the strip asks of its window.
  struct WindowCalls {
    // One of the window's elements (null for one it lacks).
    std::function<CExControl*(int id)> element;
    // The places of the last layout.
    std::function<const ChatLayout::Result&()> placed;
    // The window's views, null until the window's controls are made: the message view, the
    // input, the participants of group windows, the user card of other windows.
    std::function<QWidget*()> messageView;
    std::function<QWidget*()> input;
    std::function<QWidget*()> memberList;
    std::function<QWidget*()> userCard;
    // The window laid out again.
    std::function<void()> relayout;
  };
  static constexpr int kFirstTab = 1;

  // rightLen, rememberedRight: the window's widths of the right panel, shown and while
  // collapsed, which the history pane widens and narrows.
  ChatRightTabs(CWnd& window, ChatConversation& chat, ChatHistoryTab& historyTab,
                ChatFilePage& filePage, ChatVoiceCall& voiceCall, ChatRemoteAssist& remoteAssist,
                ChatQuickReplyPage& quickReplies, int& rightLen, int& rememberedRight,
                WindowCalls calls);

  int Tab() const { return m_tab; }
  // Chooses tab 1 to 6; the caller then runs Update or Select.
  void SetTab(int tab) { m_tab = tab; }
  // Which tabs show, which one is chosen and which page is visible; run whenever a page comes
  // or goes (file items, the history pane, the voice page, the quick replies).
  void Update();
  // The chosen tab's page, the tabs staying as they are (a tab click).
  void Select();
  // A tab's click: tabs 1 to 5 show their page, the quick replies recompute the tabs.
  void OnTabClick(int tab);
  // Places the shown tabs and their close marks above the panel.
  void LayoutStrip();
  // The first tab's page shown or hidden: the participants of group windows; in one-to-one
  // windows the remote-assistance page while it exists, else the user card. Also the first
  // tab's caption.
  void ShowFirstTabPage(bool show);

  // Mode 1 opens the history pane (the panel's history page, 185 pixels wider, the newest page
  // of the conversation) or closes it; mode 2 opens the message manager on the conversation.
  void OpenHistory(int mode);
  // A message of the conversation was stored (sent or received): the open history pane shows
  // it when the pane shows its newest page. A burst is read once, at the next turn of the
  // event loop.
  void HistoryMessageStored();
  // The history button: its arrow part (the rightmost 15 pixels) offers "消息记录" and
  // "消息管理器" (the chosen command comes back to the window); the rest opens or closes the
  // pane.
  void OnHistoryButton();
  // The close marks of the file, history and voice tabs.
  void CloseFilesTab();
  void CloseHistoryTab();
  void CloseVoiceTab();

  // The wheel scrolls the list under the cursor, not the one with the focus; false when no
  // list of the window lies there.
  bool RouteWheel(const QWheelEvent& event);

 private:
  // Only the chosen tab looks chosen.
  void CheckChosenTab();
  // The right panel's pages shown for the chosen tab (the panel collapsed: none).
  void ShowPages();

  CWnd& m_window;
  ChatConversation& m_chat;
  ChatHistoryTab& m_historyTab;
  ChatFilePage& m_filePage;
  ChatVoiceCall& m_voiceCall;
  ChatRemoteAssist& m_remoteAssist;
  ChatQuickReplyPage& m_quickReplies;
  int& m_rightLen;
  int& m_rememberedRight;
  WindowCalls m_calls;
  int m_tab = kFirstTab;
};
