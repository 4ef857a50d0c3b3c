#pragma once
// What the server notices (CServerNotifications) ask of the main window around them: the
// contact store's list of message stamps, a notice text in the program's message box, the
// tray pop-up, the verification lists, and the organisation view that follows the shown departments. UI thread.

#include <QString>

#include <cstdint>

#include "MessageStamp.h"

class PendingNotices;

class ServerNotificationHost {
 public:
  virtual ~ServerNotificationHost() = default;

  // A received message's stamp joins the contact store's stamp list.
  virtual void RecordMessageStamp(const MessageStampEntry& stamp) = 0;
  // The text in the program's message box (single "确定") over the dialog that runs modally,
  // else over the main window.
  virtual void ShowNoticeText(const QString& text) = 0;
  // The main window's pending notices; null while there is no main window.
  virtual PendingNotices* Pending() = 0;
  // The tray pop-up of the waiting notices hides, when it exists.
  virtual void HideTrayTip() = 0;
  virtual void OpenFriendVerifyList() = 0;
  // Restores and refreshes the open group verification list, or opens it.
  virtual void OpenGroupCheckList() = 0;
  // The set of shown departments changed: the organisation view is built anew.
  virtual void OrganisationViewChanged() = 0;
};
