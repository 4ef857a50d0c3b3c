#pragma once
// The window of one conversation: a resizable skinned window with the message view, the input
// box, the toolbars and the right-hand panel, laid out by ChatLayout. The object exists, with
// its handle, from the first time something arrives for the conversation; its child windows are
// made when it is first shown, and then it shows what was kept for it meanwhile. UI thread.

#include <QString>

#include <QTimer>

#include <functional>

#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "CallPanelHost.h"
#include "ChatConversation.h"
#include "ChatFont.h"
#include "ChatHistoryRows.h"
#include "ChatLayout.h"
#include "ChatOutgoing.h"
#include "ChatTexts.h"
#include "ChatVoiceCall.h"
#include "ChatWheelTarget.h"
#include "ContactInfo.h"
#include "ExControl.h"
#include "RemoteAssistPanel.h"
#include "TenSileDialog.h"
#include "VoicePanel.h"

class BCMenu;
class CComboxDlg;
class QTextCursor;
class QWheelEvent;
class ChatCalls;
class ChatCommands;
class ChatComposer;
class ChatFiles;
class ChatFontBar;
class ChatFrame;
class ChatPanel;
class ChatPeople;
class ChatViewHost;
class CRichEditCtrlEx;

class CChatDlg : public CTenSileDialog, public ChatWheelTarget {
 public:
  explicit CChatDlg(ChatConversation conversation);
  ~CChatDlg() override;

  ChatConversation& Conversation() { return m_chat; }
  const ChatConversation& Conversation() const { return m_chat; }

  // Shows the window, making it first when needed, and brings it to the front with the input
  // focused.
  void ShowAndActivate();
  // Focuses the input 100 ms later.
  void FocusInputSoon();
  // Keeps an item for the window while it does not exist, else shows it at once.
  void QueueOfflineMessage(const PendingChatItem& item);
  // The message view's side: its lines, the tip band, the history page, the visitor's typing
  // strip and the read reports and calls for attention (ChatViewHost).
  ChatViewHost& ViewHost() { return *m_viewHost; }
  const ChatViewHost& ViewHost() const { return *m_viewHost; }
  // Recomputes and shows the caption texts.
  void UpdateTitle();
  // An element's click (a button, a tab, a picture), as the window's own elements report it.
  bool OnControlClick(int id) override;
  // The leave button: a multi-person session tells the server that the user leaves (after the
  // user confirms when the session is in the log) and closes; other windows just close.
  void LeaveSession();
  // Closes the window; force closes without any question. Otherwise the user first confirms
  // ending a call, meeting or remote assistance, then stopping running file transfers (unless
  // the window left its session); a window in a tab container then hands over to it.
  void CloseChatWindow(bool force);
  // The font bar over the input: the chat font, its face and size combos, bold, italic,
  // underline and colour; and the send-key menu (ChatFontBar).
  ChatFontBar& FontBar() { return *m_fontBar; }
  const ChatFontBar& FontBar() const { return *m_fontBar; }

  // The right panel: its tabs, where its pages meet, the history pane, the quick replies and
  // the visitor's replies (ChatPanel).
  ChatPanel& Panel() { return *m_panel; }
  const ChatPanel& Panel() const { return *m_panel; }
  // The wheel scrolls the list under the cursor (ChatRightTabs).
  bool RouteWheel(const QWheelEvent& event) override;
  // The pages other parts of the program put into the panel, children of the window (null
  // while absent): the voice page (tab 4, the voice call's) and the remote-assistance page
  // (tab 1 of a one-to-one window, the remote assistance's); the quick replies (tab 6) are the
  // panel's own. Whoever sets or clears one runs Panel().RightTabs().Update(). The voice call
  // and the remote assistance, with their panels' host, are the calls' (ChatCalls).
  ChatCalls& Calls() { return *m_calls; }
  const ChatCalls& Calls() const { return *m_calls; }
  void LayoutControls();

  // Sending: the input box, the pictures and emoticons put into it, the send right, the shakes
  // and the message sent (ChatComposer).
  ChatComposer& Composer() { return *m_composer; }
  const ChatComposer& Composer() const { return *m_composer; }

  // The people: the participants and their menus, the members, the public group, the presence,
  // the participants list or the user card and the conversation's picture (ChatPeople).
  ChatPeople& People() { return *m_people; }
  const ChatPeople& People() const { return *m_people; }

  // The window's menu commands and the menus of the send key and the participants list
  // (ChatCommands).
  ChatCommands& Commands() { return *m_commands; }

  CRichEditCtrlEx* History() const { return m_history; }
  CRichEditCtrlEx* InputBox() const { return m_input; }
  CExControl* Element(int id);
  // The frame: the layout's places and sizes, the splitters, the skin's colours, the caption,
  // the right panel's collapse and the maximised window (ChatFrame).
  ChatFrame& Frame() { return *m_frame; }
  const ChatFrame& Frame() const { return *m_frame; }
  // Closed, and about to be deleted.
  bool IsClosing() const { return m_closing; }

  // The peer does not accept messages from strangers.
  void OnTempSessionRefused();

  // Files and folders: the file page of the right panel with its cards and transfers, and the
  // sending of files and folders (ChatFiles).
  ChatFiles& Files() { return *m_files; }
  const ChatFiles& Files() const { return *m_files; }

 protected:
  DECLARE_MESSAGE_MAP()
  // The tip hid itself: the band goes back to the message view.
  LRESULT OnNoShakeTipHidden(WPARAM wParam, LPARAM lParam);
  bool OnInitDialog() override;
  // The window's timers.
  void OnTimer(UINT_PTR id) override;
  // Activation reports the conversation read and ends a call for attention.
  void changeEvent(QEvent* event) override;
  LRESULT OnHistoryMoreClicked(WPARAM wParam, LPARAM lParam);
  LRESULT OnHistoryPaneClosed(WPARAM wParam, LPARAM lParam);
  // A "详细" (wParam 1) or "收起" link of a file-result line was clicked.
  LRESULT OnDetailLinkClicked(WPARAM wParam, LPARAM lParam);
  // A "不再提醒" link was clicked: the peer's automatic replies are hidden from now on and every
  // such link of the view turns grey, the view staying where it was.
  LRESULT OnNotRemindClicked(WPARAM wParam, LPARAM lParam);
  LRESULT OnLocationMapReady(WPARAM wParam, LPARAM lParam);
  LRESULT OnQuickReplyItem(WPARAM wParam, LPARAM lParam);
  LRESULT OnDrawingSaved(WPARAM wParam, LPARAM lParam);
  // The picture copier prepared the pictures of the message the window composed (ChatComposer).
  LRESULT OnOutgoingPrepared(WPARAM wParam, LPARAM lParam);
  // A menu command (ChatCommands).
  LRESULT OnCommandMessage(WPARAM wParam, LPARAM lParam);
  // A card's word and the files pasted into the input (ChatFiles).
  LRESULT OnFileButton(WPARAM wParam, LPARAM lParam);
  LRESULT OnPasteFilesMessage(WPARAM wParam, LPARAM lParam);
  // The remote-assistance sessions' breaks (ChatRemoteAssist).
  LRESULT OnRemoteAssistNetworkError(WPARAM wParam, LPARAM lParam);
  LRESULT OnRemoteAssistVersionError(WPARAM wParam, LPARAM lParam);
  LRESULT OnRemoteAssistUserEnded(WPARAM wParam, LPARAM lParam);
  // A participant was double-clicked (wParam the participants list): the conversation with
  // him opens, unless it is the user.
  LRESULT OnParticipantDblClick(WPARAM wParam, LPARAM lParam);
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  QRect OnSizing(Qt::Edges edges, const QRect& rect) override;
  // Escape closes, the send key sends, a double click on the caption band maximises.
  bool PreTranslateMessage(const InputMessage& msg) override;
  // The splitters are client area, so a press on one drags it rather than the window.
  int OnNcHitTest(const QPoint& screenPt) override;
  // A font combo's choice.
  bool OnChildSelChanged(QWidget* child) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  // Closing: the window goes, and the conversation with it.
  void OnCancel() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void InitToolbar();
  void InitControls();
  void ReplayPendingItems();

  ChatConversation m_chat;
  std::map<int, std::unique_ptr<CExControl>> m_elements;
  CRichEditCtrlEx* m_history = nullptr;
  CRichEditCtrlEx* m_input = nullptr;
  std::unique_ptr<ChatFrame> m_frame;
  bool m_closing = false;
  std::unique_ptr<ChatFontBar> m_fontBar;
  std::unique_ptr<ChatComposer> m_composer;

  std::unique_ptr<ChatViewHost> m_viewHost;

  // Dropped files (ChatFiles).
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

  std::unique_ptr<ChatCalls> m_calls;
  std::unique_ptr<ChatPeople> m_people;
  std::unique_ptr<ChatFiles> m_files;
  std::unique_ptr<ChatPanel> m_panel;
  std::unique_ptr<ChatCommands> m_commands;
};
