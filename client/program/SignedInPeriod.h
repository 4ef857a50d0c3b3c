#pragma once
// What the program holds while an account is signed in, around its main window: the contact
// model and the contact panes over it, the incoming events and message box and the
// conversation windows over those, the history reader behind their history pages, the message
// manager, the broadcast windows, the voice calls, the notes window with its reminders, the
// weather tip and the other tips, the screen capture, the votes window and the data line, the
// bulletin window, the system settings, the activity feed, and the stand-ins of the
// subsystems not built yet, which it names in the log. Made before the main window and gone after
// it; main() makes one per sign-in, and so does a benchmark that runs the whole client in a
// process.

#include "AppToolsForAppCenter.h"
#include "BookmarksForAppCenter.h"
#include "BroadcastWindowsForMainWindow.h"
#include "BulletinsForAppCenter.h"
#include "CancelEveryTransfer.h"
#include "CaptureWindowForChat.h"
#include "ChatHistoryFromReader.h"
#include "ChatHistoryPanes.h"
#include "ChatWindowsForMainWindow.h"
#include "FeedForMainWindow.h"
#include "MainWindowEvents.h"
#include "MessageManagerForMainWindow.h"
#include "NotesForAppCenter.h"
#include "SystemSettingsForMainWindow.h"
#include "TipsForMainWindow.h"
#include "VoiceCallsForSignIn.h"
#include "WeatherTipForMainWindow.h"
#include "contactviews/bridges/MainWindowContacts.h"

class SignedInPeriod {
 public:
  SignedInPeriod() = default;
  // The account's transfers end with its period: their threads must not outlive the program's
  // wait for its threads, nor carry on for an account that signed out.
  ~SignedInPeriod() { CancelEveryTransfer(); }
  SignedInPeriod(const SignedInPeriod&) = delete;
  SignedInPeriod& operator=(const SignedInPeriod&) = delete;

  ChatWindowsForMainWindow& ChatWindows() { return m_chatWindows; }
  FeedForMainWindow& Feed() { return m_feed; }

 private:
  // The voice panels, the device settings and the call manager; they outlive the conversation
  // windows, whose panels hang up through the manager as they go.
  VoiceCallsForSignIn m_voice;
  // The pop-ups of the tray corner, the skin chooser, the slides and the binding guide.
  TipsForMainWindow m_tips;
  // The conversation windows' history pages read through the history reader.
  ChatHistoryFromReader m_chatHistory;
  // Their history panes show the stored conversation page by page.
  ChatHistoryPanes m_historyPanes;
  // Before the contact panes, whose group windows pass the public-group windows on to it.
  ChatWindowsForMainWindow m_chatWindows;
  MainWindowContacts m_contacts;
  MainWindowEvents m_events{m_contacts};
  // The system settings frame, opened from the main window's menu, the tray and the message
  // box; the file-receive rules pick their senders from the contact model's organisation.
  SystemSettingsForMainWindow m_settings{&m_contacts.Model().Store()};
  // The broadcast windows, opened from the contact panes, the conversation windows and the
  // incoming broadcasts, over the contact model's store.
  BroadcastWindowsForMainWindow m_broadcasts{m_contacts.Model().Store()};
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
  // The screen capture the conversation windows and the capture hot key run.
  CaptureWindowForChat m_capture;
  // The bulletin window, made on the first opening from the application centre.
  BulletinsForAppCenter m_bulletins{m_contacts.Model().Store()};
  // The votes window and the data line, opened from the application centre; the data line
  // made hidden when the centre initialises.
  AppToolsForAppCenter m_appTools;
  // The activity feed: the feed tab's views, made with the main window's panes, over the
  // contact model's store.
  FeedForMainWindow m_feed{m_contacts.Model().Store()};
};
