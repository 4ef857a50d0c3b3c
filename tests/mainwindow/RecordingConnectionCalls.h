/*
 * Lets the connection state run against plain fields instead of a window. Presence and status text
 * are overwritten in place and leave no line, so a test sees their latest value; most other calls
 * go through Note into calls. The three notices first run onShown, then write their line, and
 * those that return an answer take it from the fields. Two hooks let a test act in the middle of a
 * call: onShown while a notice is up, and onStatusOnline when the status is set to online.
 */
#pragma once
// The main window as the own connection state sees it: the presence, status and tray checks it
// keeps, every other call written to a list, and the answers of the message boxes set by the
// test.

#include <QString>
#include <QStringList>

#include <functional>

#include "OwnConnectionHost.h"

class RecordingConnectionCalls : public OwnConnectionHost {
 public:
  int OwnPresence() override { return presence; }
  // Read back by OwnPresence, so the connection state sees its own change at once.
  void SetOwnPresence(int value) override { presence = value; }
  void ShowOwnStatus(int column, const QString& text) override {
    // A later status replaces this one; a column of -1 means none has been shown yet.
    statusColumn = column;
    statusText = text;
  }
  bool PendingNoticesEmpty() override { return pendingEmpty; }
  void AnnounceOwnPresence(int presence) override {
    // Names the presence announced, which hides the field here; announcing does not change the
    // stored presence.
    Note(QStringLiteral("AnnounceOwnPresence %1").arg(presence));
  }
  void UpdateOwnAvatar() override { Note("UpdateOwnAvatar"); }
  void ForgetPendingTransfers() override { Note("ForgetPendingTransfers"); }
  void HideLoginCountElements() override { Note("HideLoginCountElements"); }
  void EnableLoginManagerRows(bool enable) override {
    Note(enable ? "EnableLoginManagerRows" : "DisableLoginManagerRows");
  }
  void RefillLoginManager() override { Note("RefillLoginManager"); }
  void HideLoginPlaceRow() override { Note("HideLoginPlaceRow"); }
  void ReloadReceivedIds() override { Note("ReloadReceivedIds"); }
  SyncSince CollectSyncSince() override {
    Note("CollectSyncSince");
    return since;
  }
  void RefreshVisitorsAfterRelogin() override { Note("RefreshVisitorsAfterRelogin"); }
  void SendVisitorSessionList() override { Note("SendVisitorSessionList"); }
  void ShowLastLoginNoticeAfterRelogin() override { Note("ShowLastLoginNoticeAfterRelogin"); }
  void RefreshPublicGroupItems() override { Note("RefreshPublicGroupItems"); }
  void ClearServerOfflineNotice() override { Note("ClearServerOfflineNotice"); }
  int ShowMessageBox(const QString& text, const QString& caption, int icon, int buttons,
                     int layout) override {
    // The hook runs before the line is written, so once the line is in calls the hook has finished
    // and what it captured can be read.
    Shown();
    // The two-string arg fills %1 and %2 together, and the numbers follow in turn: caption "Note",
    // text "Bye", icon 64, buttons 1 and layout 0 give "MessageBox Note|Bye|64|1|0".
    Note(QStringLiteral("MessageBox %1|%2|%3|%4|%5")
             .arg(caption, text)
             .arg(icon)
             .arg(buttons)
             .arg(layout));
    return messageBoxAnswer;
  }
  int ShowSignOffNotice(const QString& text, bool withRelogin, bool& reloginChosen) override {
    Shown();
    Note(QStringLiteral("SignOffNotice %1|%2").arg(withRelogin ? "relogin" : "plain", text));
    // Written on both paths, so the caller never reads a stale value. A plain notice gives false
    // even while signOffRelogin is true, because it offers no such choice.
    reloginChosen = withRelogin && signOffRelogin;
    return signOffAnswer;
  }
  void ShowSignOffMessage(const QString& text) override {
    Shown();
    Note("SignOffMessage " + text);
  }
  void SetStatusOnline() override {
    // Noted before the hook, so lines caused by the hook come after this one.
    Note("SetStatusOnline");
    // Calling an empty std::function throws, hence the check; without a hook the call is just
    // recorded.
    if (onStatusOnline) onStatusOnline();
  }
  void SetStatusOffline() override { Note("SetStatusOffline"); }
  void StartUpdater(const QString& parameter) override { Note("StartUpdater " + parameter); }
  void RestartProgram(const QString& parameter) override { Note("RestartProgram " + parameter); }
  void QuitApplication() override { Note("QuitApplication"); }
  void MarkQuitting() override { Note("MarkQuitting"); }

  // The calls whose text starts with prefix.
  QStringList Calls(const QString& prefix) const { return calls.filter(prefix); }

  int presence = 2;
  int statusColumn = -1;
  QString statusText;
  bool pendingEmpty = true;
  SyncSince since;
  // Given to each message box until the test changes it; nothing is used up.
  int messageBoxAnswer = 1;
  int signOffAnswer = 1;
  // Counts only for a notice shown with the re-login choice, and is independent of signOffAnswer.
  bool signOffRelogin = true;
  std::function<void()> onStatusOnline;
  // Called as a message box or sign-off notice shows, before the user answers it.
  std::function<void()> onShown;
  QStringList calls;

 private:
  void Note(const QString& call) { calls << call; }
  void Shown() {
    if (onShown) onShown();
  }
};
