#pragma once
// The incoming events and the message box behind the main window for a signed-in period, made
// over the contact model and views (the verification records, the recent list and pane) and
// registered for as long as the object lives. The program makes one around its main window,
// after the contacts. UI thread.

#include "CallNotices.h"
#include "FileOffers.h"
#include "GroupCheckListHolder.h"
#include "IncomingEvents.h"
#include "MailNotices.h"
#include "MainWindowBoxHost.h"
#include "MainWindowIncomingHost.h"
#include "MessageBoxWindowHolder.h"
#include "MainWindowNotificationHost.h"
#include "MainWindowPresenceHost.h"
#include "MainWindowSignatureHost.h"
#include "MessageBoxTipHolder.h"
#include "NoticeListHolder.h"
#include "OfflineFileNotices.h"
#include "PresenceNotices.h"
#include "SignatureEdit.h"
#include "ServerNotifications.h"
#include "VisitorSessions.h"

class MainWindowContacts;

class MainWindowEvents {
 public:
  explicit MainWindowEvents(MainWindowContacts& contacts);
  ~MainWindowEvents();
  MainWindowEvents(const MainWindowEvents&) = delete;
  MainWindowEvents& operator=(const MainWindowEvents&) = delete;

  CIncomingEvents& Events() { return m_events; }
  MessageBoxWindowHolder& MessageBoxWindow() { return m_window; }

 private:
  MainWindowBoxHost m_host;
  MainWindowIncomingHost m_incomingHost;
  CIncomingEvents m_events;
  MessageBoxWindowHolder m_window;
  MessageBoxTipHolder m_tip{m_events.Store(), m_host, m_incomingHost};
  NoticeListHolder m_noticeLists;
  GroupCheckListHolder m_checkList;
  // After the events, whose routes of what is not handled yet they replace.
  MainWindowNotificationHost m_noticeHost;
  CServerNotifications m_serverNotices{m_noticeHost};
  MainWindowPresenceHost m_presenceHost{m_window};
  CPresenceNotices m_presence;
  CMailNotices m_mail;
  MainWindowSignatureHost m_signatureHost;
  CSignatureEdit m_signature;
  // After the events, whose visitor routes of the route stand-in it replaces.
  CVisitorSessions m_visitors;
  CFileOffers m_fileOffers;
  COfflineFileNotices m_offlineFiles{m_fileOffers};
  CCallNotices m_calls;
};
