/*
 * Runs the login window modally for one start and copies out its result before the window, a
 * local, is destroyed.
 */
#include "LoginRun.h"

#include "LoginDlg.h"
#include "Scramble.h"

LoginOutcome RunLoginWindow(const LoginStart& start) {
  CLoginDlg dialog;
  dialog.m_bStartedWithArgument = start.startedWithArgument;
  dialog.m_bChangeAccount = start.changeAccount;
  if (start.IsAutomatic()) {
    // Signed in as soon as the window opens.
    dialog.m_nLoginState = 2;
    dialog.m_strPassword = UnscrambleString(start.account, start.scrambledPassword);
  }
  LoginOutcome outcome;
  outcome.result = dialog.DoModal();
  // Any ending other than IDOK leaves the password empty.
  if (outcome.result == IDOK) outcome.password = dialog.m_strPassword;
  return outcome;
}
