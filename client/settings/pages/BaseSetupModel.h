#pragma once
// What the basic page holds: start with the desktop and sign in by itself, the status after
// sign-in, the main window always on top and hidden at the screen's edge, the tray icon's
// style, what the close button does, and the new-mail switch ([BaseSetup] front, autohide,
// popnewmail, ishide, loginstate; [Tray] ntray, nselect; the start settings' autostart entry,
// user name and password).

#include <QString>

#include <vector>

class UserSetup;
struct SavedLogin;
struct StartSettings;

class BaseSetupModel {
 public:
  bool startWithDesktop = false;
  bool autoLogin = false;
  // Automatic sign-in can be chosen only for an account whose saved sign-in keeps its
  // password.
  bool autoLoginAvailable = false;
  bool loginAway = false;  // the status list shows "离开" (else "在线")
  bool front = true;
  bool autoHide = true;
  bool popNewMail = true;
  bool hideOnClose = true;
  int trayStyle = 0;        // 0, 1 or 2; another stored value checks no radio
  bool trayChosen = false;  // a tray radio was clicked on the page

  void Load(const UserSetup& setup, const StartSettings& start, const QString& account,
            const std::vector<SavedLogin>& logins);
  void ChooseTray(int style);
  // Writes the keys of setup.ini and fills the start settings; the frame writes those once
  // every page has saved. passwordDigest is the lower-case MD5 of this sign-in's password.
  void Save(UserSetup& setup, StartSettings& start, const QString& account,
            const QString& passwordDigest) const;
};
