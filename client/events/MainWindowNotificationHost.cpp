/*
 * Forwards the requests of the server notice handling to the parts that carry them out. It keeps
 * only two references: the contact store takes message stamps, and the message box host answers
 * for pending notices, the tray tip and friend verification. Group checks and the contact lists go
 * through whichever calls are current at that moment.
 */
#include "MainWindowNotificationHost.h"

#include "ContactPaneCalls.h"
#include "ContactStore.h"
#include "GroupWindowCalls.h"
#include "KivDlg.h"
#include "MessageBoxHost.h"
#include "ShowMsgBox.h"

void MainWindowNotificationHost::RecordMessageStamp(const MessageStampEntry& stamp) {
  m_store.RecordMessageStamp(stamp);
}

void MainWindowNotificationHost::ShowNoticeText(const QString& text) {
  ShowActiveMsgBox(CKivDlg::Instance(), text, 0, QStringLiteral("提示"), 1, 0, 1);
}

PendingNotices* MainWindowNotificationHost::Pending() {
  return m_box.Pending();
}

void MainWindowNotificationHost::HideTrayTip() {
  m_box.HideMessageBoxTip();
}

void MainWindowNotificationHost::OpenFriendVerifyList() {
  m_box.OpenFriendVerifyList();
}

void MainWindowNotificationHost::OpenGroupCheckList() {
  GroupWindowCalls::Current().OpenGroupCheckList();
}

void MainWindowNotificationHost::OrganisationViewChanged() {
  ContactPaneCalls::Current().RefreshContactLists();
}
