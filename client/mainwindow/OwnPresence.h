#pragma once
// The signed-in user's own presence and how the main window shows it: the status text beside
// the own name ("[在线]", "[离开]", "[离线]"), the frame of the status button, the tray icon of
// the presence in the tray style that follows the user's sex, the 75 x 75 header avatar (grey
// while offline), the entry of loginAvatar.ini that the login window shows, and the
// remote-assistance check lock, held while the account is reachable. It switches the presence
// between online and away, goes offline, and brings an offline account back through a new
// sign-in. UI thread.

#include <QImage>
#include <QString>

#include <memory>

class CTrayIcon;
class NamedMutex;
class OwnPresenceHost;
class UserSetup;

class COwnPresence {
 public:
  static constexpr int kOffline = 0;
  static constexpr int kAway = 1;
  static constexpr int kOnline = 2;
  static constexpr int kAvatarSize = 75;
  static constexpr int kOwnPicture = 10000;  // avatar index of the user's own picture

  // The status text of a presence.
  static QString StatusText(int presence);
  // The frame of the status button: 0 online, 3 away, 6 offline.
  static int StatusButtonFrame(int presence);
  // The tray style of a sex: 1 boy icons, 2 girl icons, 0 the generic status icons.
  static int TrayStyleOfSex(int sex);
  // The lock that tells other programs the account is reachable.
  static QString RemoteAssistLockName(const QString& loginAccount);

  // The collaborators must outlive the object.
  COwnPresence(OwnPresenceHost& calls, CTrayIcon& tray, UserSetup& setup);
  ~COwnPresence();

  int Presence() const;
  QString StatusText() const { return StatusText(Presence()); }
  int StatusButtonFrame() const { return StatusButtonFrame(Presence()); }
  const QImage& Avatar() const { return m_avatar; }
  int TrayStyle() const { return m_trayStyle; }

  // Reloads the own record from the contact table, completes it, refreshes the avatar entry
  // and follows the sex with the tray style (until the user chose one). initialised: the
  // main window has finished its initialisation, so a new style shows at once.
  void LoadOwnContact(bool initialised);
  // Writes loginAvatar.ini, remakes the header avatar and holds or releases the check lock.
  bool UpdateOwnAvatar();
  // Reloads the away and online tray icons for the style and shows the presence's icon.
  void UpdateTrayIcon();
  // The user chose a tray style in the settings: from now on the sex no longer changes it.
  void ChooseTrayStyle(int style);

  // Online from away at once; from offline through a new sign-in.
  void SetStatusOnline();
  // Away, only while online.
  void SetStatusAway();
  // Offline: the service is told when the account was reachable.
  void SetStatusOffline();
  // Tells the contact model the own presence through the main window's messages: the own
  // entry of the presence map, the contact lists and the open chat windows follow it.
  void PostPresence(int presence);

 private:
  // The presence and the tray's status icon (unless a notice blinks there).
  void Show(int presence);
  // Tells the service the presence and shows it.
  void ChangeReachable(int presence);
  QImage AvatarSource() const;
  void FollowCheckLock(int presence);

  OwnPresenceHost& m_calls;
  CTrayIcon& m_tray;
  UserSetup& m_setup;
  QImage m_avatar;
  int m_trayStyle = 0;
  bool m_trayStyleChosen = false;
  bool m_avatarChosen = false;
  std::unique_ptr<NamedMutex> m_checkLock;
};
