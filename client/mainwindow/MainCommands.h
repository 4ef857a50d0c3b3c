#pragma once
// The commands of the main window's menus, of the tray menu, of the search box's send menu, of
// the create menu and of the contact panes' menus: presence changes with their checks, going
// offline, quitting and changing the account with their confirmations, the restarts of the
// program, the settings, message, help and about windows, the actions on the contacts entered
// in the search box and the view and group commands of the panes. UI thread.

#include <QString>

#include "WinTypes.h"

class MainCommandHost;
struct OrgConfigRecord;
class UserSetup;

class CMainCommands {
 public:
  // The arguments a restarted program is given: another account beside this one, or this
  // account changed for another (the login window then signs nobody in by itself).
  static constexpr char16_t kMoreAccountsArgument[] = u"changeuser";
  static constexpr char16_t kChangeAccountArgument[] = u"changeuserex";

  // Both must outlive the object; setup is the signed-in user's.
  CMainCommands(MainCommandHost& calls, UserSetup& setup);

  // Carries out the command (the low word of WM_COMMAND's wParam). True when the command
  // ends the handling (a refused or cancelled command, the help key, the update check);
  // false when the window's ordinary command handling follows.
  bool Run(UINT command);

  // The administrator switched the organisation mode: offers the restart (and restarts when
  // the user agrees). True while the mode is switched, whatever the answer.
  bool CheckOrganisationModeSwitch();
  // The server sent a changed organisation configuration: the colleague-circle tab and the
  // header follow it; a switched organisation mode takes the user offline and asks once for
  // the restart (restarting when the user agrees), and quits without asking the next time.
  void OnOrgConfigChanged(const OrgConfigRecord& record);
  // Asks about the data-line files still in transfer before the program quits (or goes
  // offline): 0 none, 1 the user confirmed (each counts as finished and its stored row says
  // so), 2 the user cancelled.
  int ConfirmUnfinishedTransfers(bool goingOffline);
  // The product's help page in the browser (OEMSet [OEM] MainWeb names the site; nothing when
  // empty).
  void OpenHelpPage();
  // The system settings on the hot-key page.
  void OpenHotKeySettings();

  // The site of the help page when OEMSet names none.
  static constexpr char16_t kDefaultMainWeb[] = u"www.pelquardo.example";

 private:
  // Marks the program quitting, starts it again for another sign-in and ends this one.
  void RestartForModeSwitch();
  // Refuses a presence change while the program must be restarted or the account changed;
  // otherwise stops a waiting automatic re-login. False when refused.
  bool StatusPreamble();
  void GoAway();
  // False when the user cancelled.
  bool GoOffline();
  bool Exit();
  // True when the transfer question was cancelled.
  bool ChangeAccount();
  // Asks before remote assistance is ended by going away; false when cancelled.
  bool ConfirmRemoteAssistanceEnd(const QString& question);
  void BroadcastToEntered();
  void SendFileToEntered();
  void SetAvatarSize(bool large);
  void ShowOrganisationView(int viewType);

  MainCommandHost& m_calls;
  UserSetup& m_setup;
};
