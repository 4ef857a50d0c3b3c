#pragma once
// What the tray icon asks of the main window: its pending notices, showing it, the message
// box and its tray pop-up, the open conversation windows and the unread lists. The main
// window registers itself at start (UpwardCalls.h); without it a double click finds nothing
// pending and does nothing. UI thread.

#include <QPoint>
#include <QString>

#include <cstdint>
#include <optional>

#include "UpwardCalls.h"

// The part of a pending notice that the tray reads.
struct TrayPendingNotice {
  QString key;  // the conversation's session key, or a notice name such as "好友验证消息"
  std::int32_t senderId = -1;
  std::int64_t time = 0;
};

// What ActivateOpenWindow found under a session key.
enum class OpenWindowKind { None = -1, Chat = 0, Broadcast = 1 };

class TrayIconMainWindowCalls : public UpwardCalls<TrayIconMainWindowCalls> {
 public:
  // The newest pending notice, or nothing when none is pending.
  virtual std::optional<TrayPendingNotice> FirstPendingNotice() { return std::nullopt; }
  // Shows the main window and brings it forward.
  virtual void ShowMainWindow() {}
  // Opens the message box in the mode (2: the account-binding reminders).
  virtual void OpenMessageBox(int /*mode*/) {}
  // Finds the first entry of the open-chat-window list under the key: a chat window is shown,
  // activated and its input box focused; a broadcast window is opened. None when no entry
  // with a window matches.
  virtual OpenWindowKind ActivateOpenWindow(const QString& /*key*/) { return OpenWindowKind::None; }
  virtual void RemoveMessageBoxEntry(int /*mode*/, std::int32_t /*senderId*/,
                                     std::int64_t /*time*/) {}
  // Clears the key from the per-contact and unread-session lists and the pending list (the
  // open-window list keeps it).
  virtual void RemoveUnreadSessionKey(const QString& /*key*/) {}
  // Hides the message box's tray pop-up.
  virtual void HideMessageBoxTip() {}
  // Hides the incoming-file tip when it shows the session key.
  virtual void HideFileTipOf(const QString& /*key*/) {}
  // Whether the message box's tray pop-up exists; then the cursor over the tray is recorded.
  virtual bool HasMessageBoxTrayTip() { return false; }
  virtual void SetTrayCursorPos(const QPoint& /*pos*/) {}
  // Shows the message box's tray pop-up for the pending notices.
  virtual void ShowMessageBoxTip() {}
};
