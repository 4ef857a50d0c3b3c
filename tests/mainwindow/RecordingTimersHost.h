/*
 * Feeds the timers their state from public fields and records what they do in response. Window
 * position and presence are live: MoveWindow and the status calls update the fields that
 * WindowRect and OwnPresence return, so a later tick sees the effect of an earlier one. The
 * remaining actions just add a line, so a test that needs their effect, such as a tip now being
 * shown, sets the field itself.
 */
#pragma once
// The main window as its timers see it: the state they read, set by the test, and every call
// they make written to a list.

#include <QRegularExpression>
#include <QStringList>

#include <limits>

#include "MainWindowTimersHost.h"

class RecordingTimersHost : public MainWindowTimersHost {
 public:
  HWND MainWindow() override { return mainWindow; }
  bool Initialised() override { return initialised; }
  DockRect WindowRect() override { return window; }
  bool WindowVisible() override { return visible; }
  void MoveWindow(const DockRect& rect) override {
    // Stored so that the next WindowRect reports the move, as a docking step that builds on the
    // previous one needs.
    window = rect;
    // A desktop that keeps the bottom of every window at least this low.
    if (window.bottom < desktopMinBottom) {
      // The top moves first because the shift is taken from the old bottom. With a minimum of 768,
      // a rect from 0 to 700 shifts by 68 and ends at 68 to 768, its height unchanged.
      window.top += desktopMinBottom - window.bottom;
      window.bottom = desktopMinBottom;
    }
    // Records the position asked for, not the one kept: in that case the line is "MoveWindow 0
    // 700" while window holds 68 and 768.
    Note(QStringLiteral("MoveWindow %1 %2").arg(rect.top).arg(rect.bottom));
  }
  void SetTopmost(bool topmost) override { Note(topmost ? "Topmost" : "NotTopmost"); }
  bool PopupInFront() override { return popupInFront; }

  int OwnPresence() override { return presence; }
  void SetStatusOffline() override {
    // Unlike a mere record, this makes the next OwnPresence return 0; away stores 1 and online 2.
    presence = 0;
    Note("SetStatusOffline");
  }
  void SetStatusAway() override {
    presence = 1;
    Note("SetStatusAway");
  }
  void SetStatusOnline() override {
    presence = 2;
    Note("SetStatusOnline");
  }
  void UpdateOwnAvatar() override { Note("UpdateOwnAvatar"); }

  CWnd* TrayOwner() override { return nullptr; }
  QString TrayTip() override { return QStringLiteral("alice"); }
  void ReAddTrayIcon() override { Note("ReAddTrayIcon"); }
  std::optional<PendingHead> FirstPendingNotice() override { return pending; }
  QIcon SenderTrayIcon(const PendingHead& /*head*/) override { return senderIcon; }

  std::uint64_t FileIdCounter() override { return fileId; }
  void SaveFileIdCounter(std::uint64_t value) override {
    // Leaves fileId as it is, so FileIdCounter goes on returning the value the test set.
    Note(QStringLiteral("SaveFileIdCounter %1").arg(value));
  }

  void RegisterHotKeys(bool warn) override {
    Note(warn ? "RegisterHotKeys warn" : "RegisterHotKeys");
  }
  void StartUpdater(const QString& parameter) override { Note("StartUpdater " + parameter); }
  void CheckPersonalFolderSize() override { Note("CheckPersonalFolderSize"); }
  void ShowLastLoginNotice() override { Note("ShowLastLoginNotice"); }
  void RunScreenCapture() override { Note("RunScreenCapture"); }
  bool VoiceEngineReady() override { return voiceReady; }
  void PollVoiceEngine(bool release) override {
    Note(release ? "ReleaseVoiceEngine" : "PollVoiceEngine");
  }

  bool WeatherTipUnderCursor(const QPoint& /*cursor*/) override { return weatherTipUnderCursor; }
  void HideWeatherTip() override { Note("HideWeatherTip"); }
  void ShowWeatherTip() override { Note("ShowWeatherTip"); }

  bool MessageBoxTipExists() override { return tipExists; }
  bool MessageBoxTipShown() override { return tipShown; }
  bool MessageBoxTipContains(const QPoint& cursor) override { return tipRect.Contains(cursor); }
  // Does not clear tipShown, so MessageBoxTipShown keeps its answer until the test changes it.
  void HideMessageBoxTip() override { Note("HideMessageBoxTip"); }
  void UpdateAndPlaceMessageBoxTip(bool show) override {
    Note(show ? "PlaceMessageBoxTip" : "RefreshMessageBoxTip");
  }
  // The icon counts as a single point: a cursor one pixel off is not on it.
  bool CursorOnTray(const QPoint& cursor) override { return cursor == trayCursor; }
  // The point (-1, -1) stands for a tray place that is not known, which is also the starting
  // state.
  bool TrayPlaceKnown() override { return trayCursor != QPoint(-1, -1); }
  bool MessageBoxHasEntries() override { return messageBoxEntries; }
  void SetMessageBoxButtonFrame(int frame) override {
    Note(QStringLiteral("MessageBoxButtonFrame %1").arg(frame));
  }

  HWND FeatureShowWindow() override { return featureShow; }
  DockRect FeatureShowRect() override { return featureShowRect; }
  void SetFeatureSlidesPaused(bool paused) override { Note(paused ? "PauseSlides" : "RunSlides"); }

  // The calls whose text starts with prefix.
  QStringList Calls(const QString& prefix) const {
    // The caret ties the match to the start, so "Topmost" does not find "NotTopmost". The prefix
    // is read as a regular expression, so special characters in it need escaping.
    return calls.filter(QRegularExpression("^" + prefix));
  }

  HWND mainWindow{7};
  bool initialised = true;
  DockRect window{100, 40, 400, 740};
  // No bottom is below the smallest int, so by default MoveWindow keeps the rect exactly as given.
  int desktopMinBottom = std::numeric_limits<int>::min();
  bool visible = true;
  bool popupInFront = false;
  int presence = 2;
  std::optional<PendingHead> pending;
  QIcon senderIcon;
  std::uint64_t fileId = 0;
  bool voiceReady = true;
  bool weatherTipUnderCursor = false;
  bool tipExists = true;
  bool tipShown = false;
  DockRect tipRect;
  QPoint trayCursor{-1, -1};
  bool messageBoxEntries = false;
  HWND featureShow{};
  DockRect featureShowRect;
  QStringList calls;

 private:
  void Note(const QString& call) { calls << call; }
};
