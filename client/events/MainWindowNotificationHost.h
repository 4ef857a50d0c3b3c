#pragma once
// The server notices' host in the program: the contact store's stamp list, the program's
// message box over the running dialog or the main window, the main window's pending notices
// and tray pop-up, the verification lists of the message box's host and the group windows,
// and the contact panes. UI thread.

#include "ServerNotificationHost.h"

class CContactStore;
class MessageBoxHost;

class MainWindowNotificationHost final : public ServerNotificationHost {
 public:
  MainWindowNotificationHost(CContactStore& store, MessageBoxHost& box)
      : m_store(store), m_box(box) {}

  void RecordMessageStamp(const MessageStampEntry& stamp) override;
  void ShowNoticeText(const QString& text) override;
  PendingNotices* Pending() override;
  void HideTrayTip() override;
  void OpenFriendVerifyList() override;
  void OpenGroupCheckList() override;
  void OrganisationViewChanged() override;

 private:
  CContactStore& m_store;
  MessageBoxHost& m_box;
};
