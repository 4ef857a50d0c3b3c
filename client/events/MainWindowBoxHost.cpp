/*
 * Answers the message box's questions and carries out its requests by passing them to the main
 * window, the contact directory and the contact panes. The main window is looked up at each call,
 * and without one the calls that need it do nothing, or return null for the pending notices. The
 * recent list works both ways: titles are read from its records, and new messages are recorded in
 * it.
 */
#include "MainWindowBoxHost.h"

#include "ContactDirectory.h"
#include "ContactModelCalls.h"
#include "ContactPaneCalls.h"
#include "KivDlg.h"
#include "RecentList.h"
#include "TrayIconMainWindowCalls.h"
#include "contactviews/bridges/ContactPanesForMainWindow.h"
#include "contactviews/panes/RecentActions.h"

std::int32_t MainWindowBoxHost::OwnUserId() {
  return ContactModelCalls::Current().OwnRecord().m_nId;
}

QString MainWindowBoxHost::DisplayName(std::int32_t contactId) {
  ContactInfo info;
  ContactDirectory::Current().GetContactInfo(contactId, info, true);
  return info.m_strName;
}

QString MainWindowBoxHost::ConversationTitle(std::int32_t creatorId, std::int32_t chatId) {
  // The recent pane's entry holds it (the box window asks at every refresh); made afresh only
  // for a conversation without an entry.
  for (const RecentChatRecord& entry : m_recent.Records()) {
    // An entry whose title is still empty does not count as a match, so the title is then made
    // afresh instead of coming back blank.
    if (entry.m_nType == 1 && entry.m_nCreateId == creatorId && entry.m_nChatId == chatId &&
        !entry.m_strTitle.isEmpty())
      return entry.m_strTitle;
  }
  return m_recent.MultiPersonTitle(creatorId, chatId);
}

PendingNotices* MainWindowBoxHost::Pending() {
  CKivDlg* window = CKivDlg::Instance();
  return window ? &window->Pending() : nullptr;
}

void MainWindowBoxHost::ConversationRead(std::int32_t type, std::int32_t firstId,
                                         std::int32_t secondId) {
  CKivDlg* window = CKivDlg::Instance();
  if (!window) return;
  ChatWindows& windows = window->OpenChatWindows();
  // For type 1 the first id alone names the contact; for other types both ids together name the
  // group conversation. The window is only looked up, so with none open nothing changes.
  const ChatWindowEntry* entry = type == 1 ? windows.FindSingleChatWindow(firstId)
                                           : windows.FindGroupChatWindow(firstId, secondId);
  if (entry) windows.RemoveUnreadSessionKey(entry->key, true, true, true, false);
}

void MainWindowBoxHost::RepaintRecentPane() {
  ContactPaneCalls::Current().RepaintRecentList();
}

void MainWindowBoxHost::UpdateRecentItem(std::int32_t kind, std::int32_t fromId,
                                         std::int32_t groupSid, std::uint32_t time,
                                         const QString& text) {
  m_recent.RecordRecentMessage(kind, fromId, 0, groupSid, time, text);
}

void MainWindowBoxHost::MessageBoxChanged() {
  if (CKivDlg* window = CKivDlg::Instance()) window->MessageBoxChanged();
}

void MainWindowBoxHost::FlashTray() {
  if (CKivDlg* window = CKivDlg::Instance()) window->Desktop().FlashTrayWhilePending();
}

void MainWindowBoxHost::HideMessageBoxTip() {
  TrayIconMainWindowCalls::Current().HideMessageBoxTip();
}

void MainWindowBoxHost::OpenFriendVerifyList() {
  // The record carries just its type, 5, and no ids: opening it goes the same way as opening an
  // entry of the recent pane.
  RecentChatRecord entry;
  entry.m_nType = 5;
  m_panes.OpenRecentRecord(CRecentActions::kOpen, entry);
}
