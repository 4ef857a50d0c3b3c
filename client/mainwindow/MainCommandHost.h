#pragma once
// What the main window's commands ask of the main window itself: the own presence and its
// changes, the sign-in state, the questions of the program's message box, the restart and the
// end of the program, the search box, the organisation tab's elements and the windows that the
// main window opens. The main window implements it (MainWindowCommandHost); tests record the
// calls. UI thread.

#include <QString>

#include <cstdint>
#include <vector>

class MainCommandHost {
 public:
  virtual ~MainCommandHost() = default;

  // 0 offline, 1 away, 2 online.
  virtual int OwnPresence() = 0;
  virtual void SetStatusOnline() = 0;
  virtual void SetStatusAway() = 0;
  virtual void SetStatusOffline() = 0;
  virtual void UpdateOwnAvatar() = 0;
  // Reloads the own record from the contact table.
  virtual void LoadOwnContact() = 0;
  // A sign-in runs (the login phase is 1).
  virtual bool SignInRunning() = 0;
  // Signs in again asking for the presence; the presence follows when the answer arrives.
  virtual void SignInAgain(int presence) = 0;
  // The automatic re-login's timer is stopped when it is armed.
  virtual void CancelReloginTimer() = 0;
  // The administrator switched the organisation mode (the program must be restarted).
  virtual bool OrganisationModeSwitched() = 0;
  // The settings changed the sign-in account's binding (0 when not).
  virtual int AccountChanged() = 0;

  // The program's message box over the main window (over the modal dialog open meanwhile, if
  // any) with the caption "提示": buttons 0 one button, 1 confirm and cancel. 1 when confirmed.
  virtual int Ask(const QString& text, int buttons) = 0;
  // Starts another copy of the program with the one argument.
  virtual void RestartProgram(const QString& argument) = 0;
  // The program is quitting (before a restart): what runs from now on knows it.
  virtual void MarkQuitting() = 0;
  // Ends the program.
  virtual void QuitApplication() = 0;

  // A one-to-one conversation holds a running remote assistance, or a request for one.
  virtual bool RemoteAssistanceRunning() = 0;
  // The pending requests for remote assistance are given up (the user confirmed going away).
  virtual void EndRemoteAssistanceRequests() = 0;

  // The ids entered in the search box, in order.
  virtual std::vector<std::int32_t> SearchBoxIds() = 0;
  // Opens the conversations of the contacts entered in the search box.
  virtual void StartChatFromSearch() = 0;
  // Opens the one-to-one conversation (its file chooser at once with chooseFiles).
  virtual void OpenChatWindow(std::int32_t contactId, bool chooseFiles) = 0;

  // The colleague-circle tab shown or hidden; the tab row is laid out again, and a hidden tab
  // that was selected leaves no tab selected.
  virtual void ShowFeedTab(bool shown) = 0;
  // The main panel's header laid out again (the product type changed).
  virtual void LayOutHeader() = 0;
  // The organisation tab shows the view: 1 the organisation tree, 2 the custom grouping.
  virtual void ShowOrganisationTab(int viewType) = 0;
  // The contacts are synchronised with the server again.
  virtual void RequestSync() = 0;
  // Creates a public group (asks for its name first).
  virtual void CreatePublicGroup() = 0;

  virtual void ShowMainWindow() = 0;
  virtual void OpenSystemSetup(int page) = 0;
  virtual void OpenPersonalSetup() = 0;
  virtual void OpenMessageManager() = 0;
  virtual void OpenFindDialog() = 0;
  virtual void ShowAboutBox() = 0;
};
