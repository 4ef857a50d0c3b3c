#pragma once
// What the program holds while an account is signed in, around its main window: the contact
// model and the contact panes over it, the incoming events and message box and the
// conversation windows over those, the history reader behind their history pages, the message
// manager, the notes window with its reminders, the weather tip, the votes window, the data
// line, and the stand-ins of the subsystems not built yet, which it names in the log. Made
// before the main window and gone after it; main() makes one per sign-in, and so does a
// benchmark that runs the whole client in a process.

#include "AppToolsForAppCenter.h"
#include "BookmarksForAppCenter.h"
#include "CancelEveryTransfer.h"
#include "ChatHistoryFromReader.h"
#include "ChatHistoryPanes.h"
#include "ChatWindowsForMainWindow.h"
#include "MainWindowEvents.h"
#include "MessageManagerForMainWindow.h"
#include "NotesForAppCenter.h"
#include "RecordingStandIns.h"
#include "WeatherTipForMainWindow.h"
#include "contactviews/bridges/MainWindowContacts.h"

class SignedInPeriod {
 public:
  SignedInPeriod() { m_standIns.LogServed(); }
  // The account's transfers end with its period: their threads must not outlive the program's
  // wait for its threads, nor carry on for an account that signed out.
  ~SignedInPeriod() { CancelEveryTransfer(); }
  SignedInPeriod(const SignedInPeriod&) = delete;
  SignedInPeriod& operator=(const SignedInPeriod&) = delete;

  ChatWindowsForMainWindow& ChatWindows() { return m_chatWindows; }

 private:
  RecordingStandIns m_standIns;
  // The conversation windows' history pages read through the history reader.
  ChatHistoryFromReader m_chatHistory;
  // Their history panes show the stored conversation page by page.
  ChatHistoryPanes m_historyPanes;
  // Before the contact panes, whose group windows pass the public-group windows on to it.
  ChatWindowsForMainWindow m_chatWindows;
  MainWindowContacts m_contacts;
  MainWindowEvents m_events{m_contacts};
  // The message manager, opened from the main window's menu and panes and told by the
  // conversation windows about new history.
  MessageManagerForMainWindow m_messageManager{m_contacts.Model().Store()};
  // The notes window, made hidden by the application centre after sign-in.
  NotesForAppCenter m_notes;
  // The weather tip, made hidden after sign-in; it fetches at once and sets the main window's
  // weather icon once that exists.
  WeatherTipForMainWindow m_weatherTip;
  // The bookmarks window, made on the first opening from the application centre.
  BookmarksForAppCenter m_bookmarks;
  // The votes window and the data line, opened from the application centre; the data line
  // made hidden when the centre initialises.
  AppToolsForAppCenter m_appTools;
};
