#pragma once
// The main window's side toward the desktop and toward the own person: the tray icon, the two
// global hot keys, the requests of other processes (show yourself, reload the skin, quit), the
// quit operation and the own presence. It holds the desktop's backends (the program's real
// ones unless a test gives stand-ins), makes its hot-key backend the program's (the other
// windows' global keys go through it too), answers the tray and the own presence for the
// window, and reaches the subsystems above through their calls interfaces. UI thread.

#include <QPoint>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "HotKeyBackend.h"
#include "OwnPresenceHost.h"
#include "ProcessExit.h"
#include "TrayBackend.h"
#include "TrayIconMainWindowCalls.h"
#include "WinTypes.h"

class ChatWindows;
class CHotKeys;
class CInstanceRequests;
class CMainTray;
class COwnConnection;
class COwnPresence;
class CQuitSequence;
class CWnd;
class PendingNotices;

class CMainWindowDesktop : public OwnPresenceHost, public TrayIconMainWindowCalls {
 public:
  struct Backends {
    std::unique_ptr<HotKeyBackend> hotKeys;
    std::unique_ptr<TrayBackend> tray;
    std::unique_ptr<ProcessExit> exit;
  };
  // The desktop's own backends: xcb hot keys, the system tray, the real process end.
  static Backends DesktopBackends();

  // What the tray and the own presence reach of the main window's own parts; each gives null
  // while the window has none (a function left empty gives null too).
  struct WindowParts {
    std::function<COwnConnection*()> connection;
    std::function<const PendingNotices*()> pending;
    std::function<ChatWindows*()> chatWindows;
  };

  // window is the main window; it outlives this object.
  explicit CMainWindowDesktop(CWnd& window, Backends backends = DesktopBackends(),
                              WindowParts parts = {});
  ~CMainWindowDesktop() override;

  CMainTray& Tray() { return *m_tray; }
  CHotKeys& HotKeys() { return *m_hotKeys; }
  COwnPresence& OwnPresence() { return *m_ownPresence; }

  // At the start of the main window: the tray icon with its tip, the channel of the account,
  // and the tray's questions answered by this window.
  void Start(const QString& account);
  // Ends the program. Does not return in the program.
  void QuitApplication();
  // Timer 17 and the hot-key settings.
  int RegisterHotKeys(bool quiet);
  // The tray icon again, as the own presence and the tip say (the notification area came back,
  // or the last attempt to add the icon failed).
  void ReAddTrayIcon();
  // The tray's tip: the full account for a mail-style account, else the own record's extra
  // text, else the sign-in name.
  QString TrayTip();
  // Sets the tray-flashing flag: the tray icon flashes for the newest pending notice (timer 2)
  // until the pending notices are all gone, which clears the flag.
  void FlashTrayWhilePending();
  // WM_USER+2043: shows the window when the request is for the own contact id.
  LRESULT OnActivateRequest(WPARAM contactId);

  // OwnPresenceHost
  ContactInfo& OwnRecord() override;
  bool LoadOwnRow(std::int32_t ownId) override;
  bool StartRelogin() override;
  void StopRelogin() override;
  void MarkEverybodyOffline() override;
  void OwnRecordChanged() override;
  void OwnHeaderChanged() override;

  // TrayIconMainWindowCalls: the main window's pending notices and open conversation windows.
  std::optional<TrayPendingNotice> FirstPendingNotice() override;
  void ShowMainWindow() override;
  void OpenMessageBox(int mode) override;
  OpenWindowKind ActivateOpenWindow(const QString& key) override;
  void RemoveMessageBoxEntry(int mode, std::int32_t senderId, std::int64_t time) override;
  void RemoveUnreadSessionKey(const QString& key) override;
  void HideMessageBoxTip() override;
  void HideFileTipOf(const QString& key) override;
  void SetTrayCursorPos(const QPoint& pos) override { m_trayCursor = pos; }
  bool HasMessageBoxTrayTip() override;
  void ShowMessageBoxTip() override;
  // Where the pointer was when the tray icon last reported a move over it or a click on it;
  // (-1, -1) before.
  QPoint LastTrayCursor() const { return m_trayCursor; }
  // Where the tray icon is: the middle of its area on the screen where the desktop reports one,
  // else the pointer of its last report; none before.
  std::optional<QPoint> TrayPoint() const;
  // The pointer is where the tray last reported it, or inside the icon's area on the screen
  // where the desktop reports one.
  bool CursorOnTray(const QPoint& cursor) const;

 private:
  COwnConnection* Connection() const;
  ChatWindows* OpenChatWindows() const;

  CWnd& m_window;
  WindowParts m_parts;
  std::unique_ptr<HotKeyBackend> m_hotKeyBackend;
  std::unique_ptr<ProcessExit> m_exit;
  std::unique_ptr<CMainTray> m_tray;
  std::unique_ptr<CHotKeys> m_hotKeys;
  std::unique_ptr<COwnPresence> m_ownPresence;
  std::unique_ptr<CQuitSequence> m_quit;
  std::unique_ptr<CInstanceRequests> m_instanceRequests;
  QPoint m_trayCursor{-1, -1};
};
