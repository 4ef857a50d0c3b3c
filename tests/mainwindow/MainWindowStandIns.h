#pragma once
// The stand-ins a main window test registers: those the program registers for the subsystems
// not built yet, and recording stand-ins of the contact model, the contact panes, the contact
// views' windows, the group windows, the incoming events, the message box, the conversation
// windows, the tips and the activity feed, whose libraries lie above the main window and are
// not linked here. Registered for as long as this object lives.

#include "AppToolStandIn.h"
#include "ChatDlgStandIn.h"
#include "ContactModelStandIn.h"
#include "ContactPaneStandIn.h"
#include "ContactViewWindowStandIn.h"
#include "FeedStandIn.h"
#include "GroupWindowStandIn.h"
#include "IncomingEventStandIn.h"
#include "MessageBoxEntryStandIn.h"
#include "TipsStandIn.h"

class MainWindowStandIns {
 public:
  MainWindowStandIns() {
    ContactModelCalls::Register(&m_contactModel);
    ContactPaneCalls::Register(&m_contactPanes);
    ContactViewWindowCalls::Register(&m_contactViewWindows);
    GroupWindowCalls::Register(&m_groupWindows);
    IncomingEventCalls::Register(&m_incomingEvents);
    MessageBoxEntryCalls::Register(&m_messageBoxEntries);
    ChatDlgCalls::Register(&m_chatWindows);
    TipsCalls::Register(&m_tips);
    AppToolCalls::Register(&m_appTools);
    FeedCalls::Register(&m_feed);
    FeedAnswerCalls::Register(&m_feed);
  }
  ~MainWindowStandIns() {
    FeedAnswerCalls::Register(nullptr);
    FeedCalls::Register(nullptr);
    AppToolCalls::Register(nullptr);
    TipsCalls::Register(nullptr);
    ChatDlgCalls::Register(nullptr);
    MessageBoxEntryCalls::Register(nullptr);
    IncomingEventCalls::Register(nullptr);
    GroupWindowCalls::Register(nullptr);
    ContactViewWindowCalls::Register(nullptr);
    ContactPaneCalls::Register(nullptr);
    ContactModelCalls::Register(nullptr);
  }
  MainWindowStandIns(const MainWindowStandIns&) = delete;
  MainWindowStandIns& operator=(const MainWindowStandIns&) = delete;
  MessageBoxEntryStandIn& MessageBoxEntries() { return m_messageBoxEntries; }

 private:
  ContactModelStandIn m_contactModel;
  ContactPaneStandIn m_contactPanes;
  ContactViewWindowStandIn m_contactViewWindows;
  GroupWindowStandIn m_groupWindows;
  IncomingEventStandIn m_incomingEvents;
  MessageBoxEntryStandIn m_messageBoxEntries;
  ChatDlgStandIn m_chatWindows;
  TipsStandIn m_tips;
  AppToolStandIn m_appTools;
  FeedStandIn m_feed;
};
