/*
 * Carries the basic page's choices between the settings in memory and the stored keys. Load fills
 * the fields, the page changes them, and Save writes setup.ini keys through the settings object
 * but only fills the start settings. Load must come first, since Save writes every field whether
 * or not it was changed.
 */
#include "BaseSetupModel.h"

#include "SavedLogins.h"
#include "StartSettings.h"
#include "UserSetup.h"

namespace {
const QString kBase = QStringLiteral("BaseSetup");
QString Flag(bool on) {
  return on ? QStringLiteral("1") : QStringLiteral("0");
}
}  // namespace

void BaseSetupModel::Load(const UserSetup& setup, const StartSettings& start,
                          const QString& account, const std::vector<SavedLogin>& logins) {
  // Only 1 counts as away. A stored 0 or 2 loads as online, and Save then writes 2.
  loginAway = setup.loginState == 1;
  front = setup.front == 1;
  autoHide = setup.autoHide == 1;
  popNewMail = setup.popNewMail == 1;
  hideOnClose = setup.isHide == 1;
  trayStyle = setup.nTray;
  trayChosen = false;
  startWithDesktop = start.startWithDesktop;
  autoLoginAvailable = false;
  // The loop runs to the end, so the last entry for the account decides; with no entry the choice
  // stays unavailable.
  for (const SavedLogin& login : logins)
    if (login.account == account) autoLoginAvailable = login.remember != 0;
  // Without the check for an empty account, an empty stored name would equal it and count as
  // automatic sign-in.
  autoLogin = !account.isEmpty() && start.loginName == account;
}

void BaseSetupModel::ChooseTray(int style) {
  trayStyle = style;
  trayChosen = true;
}

void BaseSetupModel::Save(UserSetup& setup, StartSettings& start, const QString& account,
                          const QString& passwordDigest) const {
  setup.WriteString(kBase, QStringLiteral("front"), Flag(front));
  setup.WriteString(kBase, QStringLiteral("autohide"), Flag(autoHide));
  setup.WriteString(kBase, QStringLiteral("popnewmail"), Flag(popNewMail));
  setup.WriteString(kBase, QStringLiteral("ishide"), Flag(hideOnClose));
  setup.WriteString(kBase, QStringLiteral("loginstate"),
                    loginAway ? QStringLiteral("1") : QStringLiteral("2"));
  // nselect records that the user picked a style, so it is written only after a click; ntray is
  // written back either way.
  if (trayChosen) {
    setup.WriteInt(QStringLiteral("Tray"), QStringLiteral("nselect"), 1);
    setup.traySelect = 1;
  }
  setup.WriteInt(QStringLiteral("Tray"), QStringLiteral("ntray"), trayStyle);
  setup.nTray = trayStyle;
  start.startWithDesktop = startWithDesktop;
  // Switching automatic sign-in off clears the name and the digest together.
  start.loginName = autoLogin ? account : QString();
  start.savedPassword = autoLogin ? passwordDigest : QString();
}
