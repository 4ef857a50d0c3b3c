/*
 * Joins the two interfaces through which the connection code and the timers reach the main window,
 * so that both act on the same window through one object. A method declared by both interfaces is
 * overridden once, and that single body serves either caller. Queries return the current value and
 * commands take effect at the call, with nothing queued or cached in between.
 */
#pragma once
// The main window's side of its timers and of its own connection state: the window's own
// record, status, place and message boxes directly; what belongs to parts of the main window or
// to subsystems that are not built yet is written to the call record (CallRecorder), one line
// per call, so nothing is dropped silently. UI thread.

#include "MainWindowTimersHost.h"
#include "OwnConnectionHost.h"

class MainWindowParts;

class MainWindowStateHost : public OwnConnectionHost, public MainWindowTimersHost {
 public:
  // Only stores the reference, so the object can be made while the window is still being set up,
  // as long as no method is called before the parts it uses exist.
  explicit MainWindowStateHost(MainWindowParts& window) : m_window(window) {}

  // Both interfaces.
  int OwnPresence() override;
  void UpdateOwnAvatar() override;
  void ForgetPendingTransfers() override;
  void SetStatusOnline() override;
  void SetStatusOffline() override;
  void StartUpdater(const QString& parameter) override;

  // OwnConnectionHost.
  void SetOwnPresence(int presence) override;
  void ShowOwnStatus(int column, const QString& text) override;
  bool PendingNoticesEmpty() override;
  void AnnounceOwnPresence(int presence) override;
  void HideLoginCountElements() override;
  void EnableLoginManagerRows(bool enable) override;
  void RefillLoginManager() override;
  void HideLoginPlaceRow() override;
  void ReloadReceivedIds() override;
  SyncSince CollectSyncSince() override;
  void RefreshVisitorsAfterRelogin() override;
  void SendVisitorSessionList() override;
  void ShowLastLoginNoticeAfterRelogin() override;
  void RefreshPublicGroupItems() override;
  void ClearServerOfflineNotice() override;
  int ShowMessageBox(const QString& text, const QString& caption, int icon, int buttons,
                     int layout) override;
  int ShowSignOffNotice(const QString& text, bool withRelogin, bool& reloginChosen) override;
  void ShowSignOffMessage(const QString& text) override;
  void RestartProgram(const QString& parameter) override;
  void QuitApplication() override;
  void MarkQuitting() override;

  // MainWindowTimersHost.
  HWND MainWindow() override;
  bool Initialised() override;
  DockRect WindowRect() override;
  bool WindowVisible() override;
  void MoveWindow(const DockRect& rect) override;
  void SetTopmost(bool topmost) override;
  bool PopupInFront() override;
  void SetStatusAway() override;
  CWnd* TrayOwner() override;
  QString TrayTip() override;
  void ReAddTrayIcon() override;
  std::optional<PendingHead> FirstPendingNotice() override;
  QIcon SenderTrayIcon(const PendingHead& head) override;
  std::uint64_t FileIdCounter() override;
  void SaveFileIdCounter(std::uint64_t value) override;
  void RegisterHotKeys(bool warn) override;
  void CheckPersonalFolderSize() override;
  void ShowLastLoginNotice() override;
  // CMainWindowTimers holds a flag around this call, so a capture tick that arrives while it is
  // still running starts no second capture.
  void RunScreenCapture() override;
  // On false the polling timer kills itself; WakeVoiceEngine has to start it again.
  bool VoiceEngineReady() override;
  void PollVoiceEngine(bool release) override;
  bool WeatherTipUnderCursor(const QPoint& cursor) override;
  void HideWeatherTip() override;
  void ShowWeatherTip() override;
  // Asked before MessageBoxTipShown: without a pop-up the tick ends there, while an existing but
  // hidden one may still be opened when the pointer is on the tray.
  bool MessageBoxTipExists() override;
  bool MessageBoxTipShown() override;
  bool MessageBoxTipContains(const QPoint& cursor) override;
  void HideMessageBoxTip() override;
  void UpdateAndPlaceMessageBoxTip(bool show) override;
  bool CursorOnTray(const QPoint& cursor) override;
  bool TrayPlaceKnown() override;
  bool MessageBoxHasEntries() override;
  void SetMessageBoxButtonFrame(int frame) override;
  HWND FeatureShowWindow() override;
  DockRect FeatureShowRect() override;
  void SetFeatureSlidesPaused(bool paused) override;

 private:
  // Not owned: the window parts must outlive this object, since nearly every method goes through
  // them.
  MainWindowParts& m_window;
};
