#pragma once
// What the own connection state (COwnConnection) asks of the main window: its own presence,
// the status button and text, the companion windows, the message boxes and the program's
// ways out. The main window implements it; tests record the calls.

#include <QString>

#include "SyncSince.h"

class OwnConnectionHost {
 public:
  virtual ~OwnConnectionHost() = default;

  // The own record's presence (0 offline, 1 away, 2 online).
  virtual int OwnPresence() = 0;
  // Sets the own record's presence.
  virtual void SetOwnPresence(int presence) = 0;
  // The status button shows this picture column (0 online, 3 away, 6 offline) and the status
  // text beside the own name becomes text; both are repainted.
  virtual void ShowOwnStatus(int column, const QString& text) = 0;
  // Whether no background conversation waits for the user (the tray then shows the status).
  virtual bool PendingNoticesEmpty() = 0;
  // The contact model takes the own presence that a sign-in brought: the own entry of the
  // presence map, the contact lists and the open chat windows follow it.
  virtual void AnnounceOwnPresence(int presence) = 0;
  virtual void UpdateOwnAvatar() = 0;
  // The visitors' transfers asked for before the connection ended are answered by no one.
  virtual void ForgetPendingTransfers() = 0;
  // Hides the "signed in at n places" elements (everybody went offline).
  virtual void HideLoginCountElements() = 0;
  // The multi-login manager, when open: its row buttons on or off; refill its list.
  virtual void EnableLoginManagerRows(bool enable) = 0;
  virtual void RefillLoginManager() = 0;
  // Hides the other-terminal row of the login display.
  virtual void HideLoginPlaceRow() = 0;

  // After a re-login: the received-message ids again from the main database, the points the
  // synchronisation starts from (the shown departments refreshed first), the visitors'
  // follow-ups, the last-login notice when the answer carried one, the public-group items.
  virtual void ReloadReceivedIds() = 0;
  virtual SyncSince CollectSyncSince() = 0;
  virtual void RefreshVisitorsAfterRelogin() = 0;
  virtual void SendVisitorSessionList() = 0;
  virtual void ShowLastLoginNoticeAfterRelogin() = 0;
  virtual void RefreshPublicGroupItems() = 0;
  // Clears the mark that a server notice took the account offline.
  virtual void ClearServerOfflineNotice() = 0;

  // The program's message box (ShowMsgBox): the button's result.
  virtual int ShowMessageBox(const QString& text, const QString& caption, int icon, int buttons,
                             int layout) = 0;
  // The sign-off notice box (caption "下线通知", offline-notice mode) over the active modal
  // dialog or the main window, with or without the re-login button: its result, and in
  // reloginChosen whether the re-login button closed it.
  virtual int ShowSignOffNotice(const QString& text, bool withRelogin, bool& reloginChosen) = 0;
  // Any other sign-off reason: the program's message box titled "下线通知" with one button, over
  // the active modal dialog or the main window.
  virtual void ShowSignOffMessage(const QString& text) = 0;

  virtual void SetStatusOnline() = 0;
  virtual void SetStatusOffline() = 0;
  // Starts the updater with its parameter and brings its window to the front when it shows one.
  virtual void StartUpdater(const QString& parameter) = 0;
  // Starts the program again with the parameter ("changeuser").
  virtual void RestartProgram(const QString& parameter) = 0;
  virtual void QuitApplication() = 0;
  // Sets the flag that the program is quitting.
  virtual void MarkQuitting() = 0;
};
