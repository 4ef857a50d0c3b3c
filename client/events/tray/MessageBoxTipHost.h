#pragma once
// What the message box's tray pop-up asks of the main window around it: the pending notices,
// the names its rows show, the screen it stands on, and the windows and lists a row or a link
// opens. The program's implementation is MessageBoxTipHolder; tests record the calls. UI
// thread.

#include <QRect>
#include <QString>

#include <cstdint>
#include <deque>

#include "MsgBoxRowBuilder.h"
#include "PendingNotice.h"
#include "TrayIconMainWindowCalls.h"

class MessageBoxTipHost {
 public:
  virtual ~MessageBoxTipHost() = default;

  // The pending notices, newest first; empty while there is no main window.
  virtual const std::deque<PendingNotice>& Notices() = 0;
  // Empties the pending notices (the tray stops flashing).
  virtual void ClearNotices() = 0;
  virtual MsgBoxNaming Naming() = 0;
  // The contact is offline on the desktop but online on a phone.
  virtual bool OnlyOnPhone(std::int32_t contactId) = 0;
  // The contact is known and offline on the desktop: its picture shows grey.
  virtual bool ShownOffline(std::int32_t contactId) = 0;
  // The whole screen the tray is on, and its work area (without the desktop's panels).
  virtual QRect ScreenArea() = 0;
  virtual QRect WorkArea() = 0;

  // The message box window (0) or the account-binding reminders (2).
  virtual void OpenMessageBox(int mode) = 0;
  // The friend verification list, as the recent pane opens it.
  virtual void OpenFriendVerifyList() = 0;
  // The group verification list (the server notice 26 to the main window).
  virtual void OpenGroupVerifyList() = 0;
  // The first listed window under the key comes forward (ChatWindows::ActivateWindowOf).
  virtual OpenWindowKind ActivateOpenWindow(const QString& key) = 0;
  // What the first listed window under the key is, without touching it.
  virtual OpenWindowKind OpenWindowKindOf(const QString& key) = 0;
  // Destroys the broadcast window listed under the key.
  virtual void DestroyBroadcastWindow(const QString& key) = 0;
  // Removes the message box entry of the type and its ids and time with its items.
  virtual void RemoveMessageBoxEntry(std::int32_t type, std::int32_t senderId,
                                     std::int32_t creatorId, std::int32_t chatId,
                                     std::int64_t time) = 0;
  // ChatWindows::RemoveUnreadSessionKey with its four flags.
  virtual void RemoveUnreadSessionKey(const QString& key, bool fromContacts, bool fromSessions,
                                      bool fromNotices, bool fromWindows) = 0;
  // Empties the list of session keys with unread messages.
  virtual void ClearUnreadSessions() = 0;
  // Hides the incoming-file tip when it shows the key.
  virtual void HideFileTipOf(const QString& key) = 0;
};
