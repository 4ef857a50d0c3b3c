#pragma once
// The main window's side of its commands: the window's own presence, connection state,
// message box, search box, tabs, restart and quit directly, the conversation windows through
// ChatDlgCalls and the message manager through HistoryCalls. UI thread.

#include "MainCommandHost.h"

class MainWindowParts;

class MainWindowCommandHost : public MainCommandHost {
 public:
  explicit MainWindowCommandHost(MainWindowParts& window) : m_window(window) {}

  int OwnPresence() override;
  void SetStatusOnline() override;
  void SetStatusAway() override;
  void SetStatusOffline() override;
  void UpdateOwnAvatar() override;
  void LoadOwnContact() override;
  bool SignInRunning() override;
  void SignInAgain(int presence) override;
  void CancelReloginTimer() override;
  bool OrganisationModeSwitched() override;
  int AccountChanged() override;
  int Ask(const QString& text, int buttons) override;
  void RestartProgram(const QString& argument) override;
  void MarkQuitting() override;
  void QuitApplication() override;
  bool RemoteAssistanceRunning() override;
  void EndRemoteAssistanceRequests() override;
  std::vector<std::int32_t> SearchBoxIds() override;
  void StartChatFromSearch() override;
  void OpenChatWindow(std::int32_t contactId, bool chooseFiles) override;
  void ShowFeedTab(bool shown) override;
  void LayOutHeader() override;
  void ShowOrganisationTab(int viewType) override;
  void RequestSync() override;
  void CreatePublicGroup() override;
  void ShowMainWindow() override;
  void OpenSystemSetup(int page) override;
  void OpenPersonalSetup() override;
  void OpenMessageManager() override;
  void OpenFindDialog() override;
  void ShowAboutBox() override;

 private:
  MainWindowParts& m_window;
};
