#pragma once
// The main window's demo, run when the contact panes show the organisation that arrived after
// sign-in. With nobody at the screen (the window watch records the windows), the window is
// recorded once on its organisation tab and on the other contact lists' tabs, then with the
// conversations the demo names (PELQUARDO_DEMO_GROUP, PELQUARDO_DEMO_CHAT); when
// PELQUARDO_DEMO_WAITING names a number of waiting messages, once more on its recent tab, with
// the tray pop-up and the message box window, when the message box holds them all; then, with
// PELQUARDO_DEMO_MANAGER, the message manager on the demo colleague's conversation; then the
// program ends. Not recording, only the conversation with the colleague PELQUARDO_DEMO_CHAT
// names opens, once, and the program goes on. UI thread.

#include <cstdint>
#include <functional>

class MainWindowTabs;
class QWidget;

class CDemoRecording {
 public:
  // window: the main window, recorded and the context of the posted turns; end: the end of
  // its run.
  CDemoRecording(QWidget& window, MainWindowTabs& tabs, std::function<void()> end);
  CDemoRecording(const CDemoRecording&) = delete;
  CDemoRecording& operator=(const CDemoRecording&) = delete;

  // The contact panes show the organisation that arrived after sign-in.
  void ContactListsShown();
  // The message box button has just shown whether messages wait: the recent tab is recorded
  // once the awaited messages all wait, and the demo ends.
  void RecordWaitingMessages();

 private:
  // The demo's last step: the message manager on the colleague's conversation when the demo
  // asks for it, then, once it has been recorded, the program's end.
  void EndDemo();

  QWidget& m_window;
  MainWindowTabs& m_tabs;
  std::function<void()> m_end;
  bool m_bRecordedWithContacts = false;
  int m_nDemoWaitingItems = 0;          // the recent tab is recorded when this many wait (0 never)
  bool m_bNamedChatOpened = false;      // PELQUARDO_DEMO_CHAT's conversation opened unrecorded
  std::int32_t m_nDemoColleagueId = 0;  // the demo's colleague, whose history it records last
};
