#pragma once
// The program's one icon in the desktop's notification area. The main window owns it, fills
// its icon table, chooses the icon it shows, makes it blink and forwards the tray callback
// message (3049: wParam the icon id, lParam the mouse message) to OnTrayNotify. A click shows
// the message box's tray pop-up while notices wait (else the main window), a double click
// opens the newest pending notice (or shows the main window), the right button opens the
// status menu. UI thread.

#include <QIcon>
#include <QPointer>
#include <QString>

#include <array>

#include "TrayBackend.h"
#include "TrayIconTable.h"
#include "WinTypes.h"

class BCMenu;
class CWnd;

// The tray's callback message to the main window.
constexpr UINT WM_TRAY_NOTIFY = WM_USER + 2025;  // 3049
// Opens a list of the message box: wParam 21 friend verification, 26 group verification.
constexpr UINT WM_OPEN_VERIFY_LIST = WM_USER + 2071;  // 3095
constexpr UINT kTrayIconId = 129;

class CTrayIcon {
 public:
  // The backend must outlive the icon.
  explicit CTrayIcon(TrayBackend& backend);

  // Fills every slot but the sender's from the icon pack for the tray style.
  void LoadIcons(const QString& iconIndexPath, const QString& iconDataPath, int trayStyle);
  // Puts the icon (offline, tip "sdsd") into the notification area; the owner receives the
  // callback message and the menu's commands. added is set even when the desktop refused
  // (addResult 0), so that the owner can try again.
  void Add(CWnd* owner);
  void Delete();
  // Shows icons[index]; 0 when not added or index out of range, else the backend's result.
  int SetIconIndex(int index);
  // Sets the tip (cut to 127 characters); 0 when not added.
  int SetTip(const QString& text);
  // While blinking: the blank icon and icons[blinkMode] in turn, the blank one first.
  void Blink();
  // Online and offline icons in turn while reconnecting.
  void ToggleConnecting();
  // True once when the desktop's notification area is there again after it was missing at the
  // last look (the desktop's panel restarted): the icon must be put in again.
  bool AreaCameBack();
  // Whether the notification area was there at the last AreaCameBack (true before the first).
  bool AreaSeen() const { return m_areaSeen; }
  // 1 for another icon's id; else handles the mouse message and returns 0.
  int OnTrayNotify(UINT uID, UINT mouseMessage);

  // The status menu of the right button (TrayMenuLines).
  static void BuildStatusMenu(BCMenu& menu);

  std::array<QIcon, kTrayIconCount> icons;
  int statusIndex = 0;
  int blinkMode = 0;
  int blinkPhase = 0;
  int blinking = 0;
  bool toggleState = false;
  int addResult = 0;
  TrayNotifyData notifyData;
  bool added = false;
  int iconCount = 0;

 private:
  int Show(int index);
  void OnClick();
  void OnDoubleClick();
  void OnRightButton();

  TrayBackend& m_backend;
  bool m_areaSeen = true;
  QPointer<CWnd> m_owner;
};
