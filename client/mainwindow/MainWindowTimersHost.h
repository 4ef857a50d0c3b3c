#pragma once
// What the main window's timers (CMainWindowTimers) ask of the main window and the windows it
// keeps. The main window implements it; tests record the calls.

#include <QIcon>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <optional>

#include "DockRule.h"
#include "WinTypes.h"

class CWnd;

// The oldest background conversation that waits for the user, as the tray shows it.
struct PendingHead {
  QString key;          // the conversation's session key
  int kind = 0;         // 4 a system notice, 11 to 14 verifications, others conversations
  int avatarIndex = 0;  // the sender's picture: -1 and -2 stand for special pictures
  std::int32_t senderId = 0;
};

class MainWindowTimersHost {
 public:
  virtual ~MainWindowTimersHost() = default;

  // The window: its handle, whether its initialisation has finished, where it is.
  virtual HWND MainWindow() = 0;
  virtual bool Initialised() = 0;
  virtual DockRect WindowRect() = 0;
  virtual bool WindowVisible() = 0;
  // Moves the window (repainting it).
  virtual void MoveWindow(const DockRect& rect) = 0;
  // Keeps the window in front of every other window or not.
  virtual void SetTopmost(bool topmost) = 0;
  // Whether the pop-up window the main window recorded has the focus.
  virtual bool PopupInFront() = 0;

  // The own presence (0 offline, 1 away, 2 online) and the status changes.
  virtual int OwnPresence() = 0;
  virtual void SetStatusOffline() = 0;
  virtual void SetStatusAway() = 0;
  virtual void SetStatusOnline() = 0;
  virtual void UpdateOwnAvatar() = 0;

  // The tray: its owner, its tip by the tray-tip rule, the oldest pending conversation, and
  // the sender's 16 x 16 picture for the tray (null when there is none).
  virtual CWnd* TrayOwner() = 0;
  virtual QString TrayTip() = 0;
  // The notification area came back: the icon is put in again with the presence and tip.
  virtual void ReAddTrayIcon() = 0;
  virtual std::optional<PendingHead> FirstPendingNotice() = 0;
  virtual QIcon SenderTrayIcon(const PendingHead& head) = 0;

  // The process-wide file-id counter and where its value is kept (setup.ini [FileId]).
  virtual std::uint64_t FileIdCounter() = 0;
  virtual void SaveFileIdCounter(std::uint64_t value) = 0;

  virtual void RegisterHotKeys(bool warn) = 0;
  // Starts the updater with a parameter.
  virtual void StartUpdater(const QString& parameter) = 0;
  virtual void CheckPersonalFolderSize() = 0;
  // The last-login notice starts showing when the login answer carried the last login.
  virtual void ShowLastLoginNotice() = 0;
  // Runs the screen-capture window modally.
  virtual void RunScreenCapture() = 0;
  // The voice engine: whether it is ready; its poll (release true: free it when idle). Its
  // tick sleeps while no engine is ready; the engine's start wakes it (WakeVoiceEngine).
  virtual bool VoiceEngineReady() = 0;
  virtual void PollVoiceEngine(bool release) = 0;

  // The weather tip: shown with the pointer over it; hide (and mark hidden); show.
  virtual bool WeatherTipUnderCursor(const QPoint& cursor) = 0;
  virtual void HideWeatherTip() = 0;
  virtual void ShowWeatherTip() = 0;

  // The message-box tray pop-up: whether it exists, is shown, or holds the point.
  virtual bool MessageBoxTipExists() = 0;
  virtual bool MessageBoxTipShown() = 0;
  virtual bool MessageBoxTipContains(const QPoint& cursor) = 0;
  virtual void HideMessageBoxTip() = 0;
  // show true: place and show it; false: refresh it where it is.
  virtual void UpdateAndPlaceMessageBoxTip(bool show) = 0;
  // The pointer is on the tray icon: where the tray last reported it, or inside the icon's
  // area where the desktop reports one.
  virtual bool CursorOnTray(const QPoint& cursor) = 0;
  // The desktop reports the tray icon's area, or the tray reported the pointer on the icon:
  // without either the pointer is never found on the tray.
  virtual bool TrayPlaceKnown() = 0;
  // The message-box button's picture frame, and whether the message box has entries.
  virtual bool MessageBoxHasEntries() = 0;
  virtual void SetMessageBoxButtonFrame(int frame) = 0;

  // The new-feature show: its window (made when missing; null when there is no show), where
  // it is, and its slides paused or running.
  virtual HWND FeatureShowWindow() = 0;
  virtual DockRect FeatureShowRect() = 0;
  virtual void SetFeatureSlidesPaused(bool paused) = 0;
};
