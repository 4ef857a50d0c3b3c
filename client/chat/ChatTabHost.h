#pragma once
// What a conversation window asks of the tabbed container it is docked in. A docked window is
// the container's child, so its parent widget is its host; a window on its own has none.
// Implemented by the container (CCombinedChatWnd). UI thread.

#include <QWidget>

class CChatDlg;

class ChatTabHost {
 public:
  // The host of the window: its parent, when that is a container; else null.
  static ChatTabHost* Of(const QWidget& window) {
    return dynamic_cast<ChatTabHost*>(window.parentWidget());
  }

  // The container comes to the front with the window's tab shown and its title.
  virtual void ShowTab(CChatDlg* window) = 0;
  // The user closes the window's tab: the container closes it without its questions.
  virtual void CloseTabOf(CChatDlg* window) = 0;
  // A message for the window: the tab flashes until it is selected (on false: stops).
  virtual void FlashTab(CChatDlg* window, bool on) = 0;
  // A window that closes leaves the container, which stays consistent.
  virtual void RemoveTab(CChatDlg* window) = 0;
  // A window deleted without leaving (the program going down) loses its tab quietly; a
  // container left without tabs goes. Called by the window's destructor.
  virtual void DropDeletedTab(const CChatDlg* window) = 0;

 protected:
  ~ChatTabHost() = default;
};
