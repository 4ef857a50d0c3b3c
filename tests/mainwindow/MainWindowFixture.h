#pragma once
// The main window opened as after a sign-in against the stand-in service: the account's user
// folder with its databases, the build's program folder and skin, the recording stand-ins of
// the subsystems above the main window, and the window itself once Open has run.

#include <QString>

#include <memory>
#include <vector>

#include "KivDlg.h"
#include "MainWindowStandIns.h"
#include "ServiceFixture.h"

class MainWindowFixture : public ServiceFixture {
 public:
  // The commands of the packets queued for the service since the last call, in order.
  static std::vector<int> TakeQueuedCommands();

 protected:
  void SetUp() override;
  void TearDown() override;

  // setup.ini of the account's user folder.
  QString SetupPath() const;
  // Creates the main window and runs its initialisation (the window shows, modeless).
  CKivDlg& Open();
  // How many times the service handled the command for the demo account's open session.
  int HandledCount(int command);

  std::unique_ptr<MainWindowStandIns> m_standIns;
  std::unique_ptr<CKivDlg> m_window;

 private:
  QString m_previousAccount;
  QString m_previousProgramFolder;
};
