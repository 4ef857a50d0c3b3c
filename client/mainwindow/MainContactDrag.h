#pragma once
// Contacts dragged from the main window's panes onto a conversation window: while the window
// holds the mouse, the cursor shows whether the pointer is over a live one-to-one or
// multi-person chat window; dropped there, the contacts selected in the visible pane are
// invited, and a conversation of several starts with the members the chat window gives back.
// UI thread.

#include <functional>

#include "WinTypes.h"

class ChatWindows;
class DesktopProbe;
class MainWindowTabs;
class QWidget;

class CMainContactDrag {
 public:
  // window: the main window, which holds the mouse during the drag and shows its cursor.
  CMainContactDrag(QWidget& window, std::function<MainWindowTabs&()> tabs,
                   std::function<DesktopProbe&()> probe, ChatWindows& chats);
  CMainContactDrag(const CMainContactDrag&) = delete;
  CMainContactDrag& operator=(const CMainContactDrag&) = delete;

  // Contacts of the current tab's pane are being dragged.
  bool Active() const;
  // The pointer moved: the cursor follows, or the drag ends when the window lost the mouse.
  void Follow();
  // The button went up: the contacts are dropped on the chat window under the pointer.
  void Drop();
  // The live one-to-one or multi-person chat window under the pointer, or the null handle
  // (also over a visitor's window; public-group windows are passed over).
  HWND ChatWindowUnderCursor();

 private:
  void End();

  QWidget& m_window;
  std::function<MainWindowTabs&()> m_tabs;
  std::function<DesktopProbe&()> m_probe;
  ChatWindows& m_chats;
};
