#pragma once
// What the tray and the hot keys ask of the main window, recorded as lines ("show",
// "msgbox 2", "activate <key>", "unread <key>", "remove 3 <sender>"), with a pending notice
// and the kind of open window a key finds set by the test.

#include <QStringList>

#include "TrayIconMainWindowCalls.h"

class RecordingMainWindowCalls : public TrayIconMainWindowCalls {
 public:
  RecordingMainWindowCalls() { Register(this); }
  ~RecordingMainWindowCalls() override { Register(nullptr); }

  std::optional<TrayPendingNotice> FirstPendingNotice() override { return pending; }
  void ShowMainWindow() override { calls << QStringLiteral("show"); }
  void OpenMessageBox(int mode) override { calls << QStringLiteral("msgbox %1").arg(mode); }
  OpenWindowKind ActivateOpenWindow(const QString& key) override {
    calls << QStringLiteral("activate ") + key;
    return openWindow;
  }
  void RemoveMessageBoxEntry(int mode, std::int32_t senderId, std::int64_t) override {
    calls << QStringLiteral("remove %1 %2").arg(mode).arg(senderId);
  }
  void RemoveUnreadSessionKey(const QString& key) override {
    calls << QStringLiteral("unread ") + key;
  }

  std::optional<TrayPendingNotice> pending;
  OpenWindowKind openWindow = OpenWindowKind::None;
  QStringList calls;
};
