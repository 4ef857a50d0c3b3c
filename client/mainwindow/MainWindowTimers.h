#pragma once
// The main window's timers: docking, the tray's health and flashing, the file-id counter,
// the login-time window and automatic away, the deferred hot keys, the updater check, the
// weather tip, the message-box pop-up, the voice engine poll, the screen capture, the
// new-feature show and the hand-over of queued incoming records. The re-login timers belong
// to the own connection state, which they are passed to. The window forwards every tick of
// its timers to OnTimer; tests drive the timers on a clock of their own. UI thread.

#include <QPoint>
#include <QString>
#include <QTime>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

#include "DockRule.h"
#include "WinTypes.h"

class COwnConnection;
class CTrayIcon;
class DesktopProbe;
class IdleTimeSource;
class MainWindowClock;
class MainWindowTimersHost;
class TimerHost;
struct ReceivedMessage;

class CMainWindowTimers {
 public:
  // Every reference must outlive the object.
  CMainWindowTimers(MainWindowTimersHost& calls, TimerHost& timers, MainWindowClock& clock,
                    IdleTimeSource& idle, DesktopProbe& desktop, CTrayIcon& tray,
                    COwnConnection& connection);
  ~CMainWindowTimers();

  // Arms the updater check, five minutes from the start of the initialisation.
  void ArmUpdaterCheck();
  // Arms the timers that run from the end of the initialisation on (37 only with a new-feature
  // show).
  void StartAtInitialisation(bool withFeatureShow);
  // One tick of a timer; false when the base window must not see the tick.
  bool OnTimer(UINT_PTR id);

  // A docked window was shown from the tray or a hot key: it stays until the pointer comes
  // onto it or another window takes the focus.
  void WatchShownDockedWindow();
  // The window moved or the pointer entered it: a docking timer that slept (the window away
  // from the top edge, or hidden there at rest) runs again.
  void WakeDock();
  // A notice is pending again: the message-box pop-up's timer, asleep while none was, runs.
  void WakeMessageBoxTip();
  // The message box gained or lost an entry or item (and at initialisation): its button shows
  // whether anything waits. No timer watches the box.
  void ShowMessageBoxEntries();
  // The voice engine became ready: its tick, asleep while there was no engine, runs.
  void WakeVoiceEngine();
  // The pointer rests on the weather area: the tip shows after a moment.
  void OnPointerRestsOnWeather();
  // The screen-capture hot key: the capture starts once the key is released.
  void StartScreenCaptureSoon();
  // An incoming record to hand to the main window again, one per tick of timer 101 (null
  // entries are dropped without posting).
  void QueueIncoming(std::unique_ptr<ReceivedMessage> record);
  std::size_t QueuedIncoming() const { return m_incoming.size(); }
  // Input reached one of the program's windows: when the desktop does not tell the idle time,
  // the time of the last input is the last input the program saw.
  void NoteProgramInput();
  // The file-id counter as the initialisation read it from setup.ini.
  void SetSavedFileId(std::uint64_t value) { m_savedFileId = value; }

  bool AutoAway() const { return m_autoAway; }
  bool WeatherHover() const { return m_weatherHover; }
  // Input within this many milliseconds of the stamp of the automatic away is the same input
  // (the desktop's idle time and the tick count are read at slightly different moments).
  static constexpr std::uint32_t kInputJitterMs = 500;
  // The tray's health tick asks whether the notification area came back (a panel started
  // again), and whether the tray's place is known while the message-box pop-up waits for it, at
  // every this many ticks: once in 5 s.
  static constexpr int kTrayAreaLookTicks = 10;

 private:
  void OnDock();
  void SleepDock();
  // Whether the desktop keeps the window from the docking move asked of it (one that holds a
  // window's top on the screen): the same move is not asked again while the window stays
  // where the desktop holds it.
  bool DockMoveRefused(const DockRect& moveTo, const DockRect& window);
  void OnDockShown();
  void OnTrayHealth();
  void FlashTray();
  // false when the login-time window took the account offline.
  bool OnLoginLimits();
  // Arms the login-time rule's next look at the moment something can fall due: an edge of the
  // login-time window, the idle time reaching the automatic away's limit, or at once-a-second
  // looks while input or a status change must be noticed (away automatically, outside the
  // window); at the latest in a minute. time is the local time of the look.
  void ArmLoginLimits(std::uint32_t now, std::uint32_t lastInput, const QTime& time,
                      bool outsideWindow);
  void OnWeatherTip();
  void OnWeatherHover();
  void OnMessageBoxTip();
  void OnFeatureShow();
  void OnRecordHandOver();
  std::uint32_t LastInputTick(std::uint32_t now);
  bool InWeatherArea(const QPoint& cursor);

  MainWindowTimersHost& m_calls;
  TimerHost& m_timers;
  MainWindowClock& m_clock;
  IdleTimeSource& m_idle;
  DesktopProbe& m_desktop;
  CTrayIcon& m_tray;
  COwnConnection& m_connection;

  std::uint32_t m_programInput;
  bool m_autoAway = false;
  std::uint32_t m_autoAwayStamp = 0;
  bool m_weatherHover = false;
  bool m_captureRunning = false;
  std::uint64_t m_savedFileId = 0;
  bool m_dockAsleep = false;             // nothing to follow until WakeDock
  std::optional<DockRect> m_dockAsked;   // the docking move asked at the last tick
  std::optional<DockRect> m_dockHeldAt;  // where the desktop keeps the window instead
  bool m_boxTipWaitsForTray = false;  // the pop-up's timer sleeps until the tray's place is known
  QString m_trayKey;                  // the pending conversation the tray flashes for
  int m_trayAreaWait = 0;             // health ticks until the notification area is asked again
  std::deque<std::unique_ptr<ReceivedMessage>> m_incoming;
};
