#pragma once
// The main window's tray icon: the icon object with the notification area it lives in. The
// main window feeds it the icons of the skin's icon pack, shows the own presence there and
// hands the tray's callback message to it; the icon is put in again when the notification
// area comes back or the last attempt to add it failed. UI thread.

#include <QString>

#include <memory>

#include "TrayIcon.h"
#include "WinTypes.h"

class CWnd;
struct ContactInfo;
class TrayBackend;

class CMainTray {
 public:
  // The notification area of the desktop (SystemTrayBackend), or a stand-in.
  explicit CMainTray(std::unique_ptr<TrayBackend> backend);
  ~CMainTray();

  CTrayIcon& Icon() { return m_icon; }
  const TrayBackend& Backend() const { return *m_backend; }

  // The tip: the full account for a mail-style account, else the own record's extra text, or
  // the login name when that is empty.
  static QString TipText(const ContactInfo& own, bool mailStyleAccount, const QString& loginName);

  // Loads the icons for the tray style and puts the offline icon into the notification area
  // for the window.
  void Start(CWnd* window, int trayStyle);
  // Takes the icon out (when it is in) and puts it in again with the presence's icon and the
  // tip.
  void ReAdd(CWnd* window, int presence, const QString& tip);
  // The tray callback message (3049): wParam the icon id, lParam the mouse message.
  LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);

 private:
  std::unique_ptr<TrayBackend> m_backend;
  CTrayIcon m_icon;
};
