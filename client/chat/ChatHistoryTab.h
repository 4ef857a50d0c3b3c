#pragma once
// The history tab of a conversation window's right panel: the history pane, made through the
// registered factory at its first opening, whether it is open, the newest page it reads when
// it opens and after messages are stored, and the message manager opened on the
// conversation. Owned by the window (std::unique_ptr), which widens itself for the pane and
// lays it out. UI thread.

#include <QTimer>

#include <memory>

class ChatConversation;
class ChatHistoryPane;
class CWnd;
class QRect;
class QWidget;

class ChatHistoryTab {
 public:
  explicit ChatHistoryTab(ChatConversation& conversation);
  ~ChatHistoryTab();

  // Opens the pane, as a hidden child of the window, or closes it; false when no pane can be
  // made (nothing changes then).
  bool Toggle(CWnd* window);
  bool Shown() const { return m_shown; }
  ChatHistoryPane* Pane() const { return m_pane.get(); }

  // The pane reads the conversation's newest page.
  void LoadNewest();
  // A message of the conversation was stored: the open pane reads its newest page again when
  // it shows that page, once for a burst, at the next turn of the event loop.
  void MessageStored();

  // The pane as the panel's page: shown while the tab is open and chosen.
  void ShowOnPage(bool chosen);
  void Place(const QRect& page);
  // The open pane's scrolled view; null while the pane is closed.
  QWidget* ScrolledView() const;

  // The message manager on the conversation (a group's log row looked up while unknown).
  void OpenManager();

 private:
  ChatConversation& m_chat;
  std::unique_ptr<ChatHistoryPane> m_pane;  // made at the first opening
  bool m_shown = false;
  QTimer m_readSoon;  // single shot, zero: the read of a burst of stored messages
};
