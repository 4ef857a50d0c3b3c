#include "MainWindowTimers.h"

#include <algorithm>

#include "ConnectionMessages.h"
#include "DesktopProbe.h"
#include "IdleTimeSource.h"
#include "Log.h"
#include "LoginTimeRule.h"
#include "MainInputFilter.h"
#include "MainWindowClock.h"
#include "MainWindowTimerIds.h"
#include "MainWindowTimersHost.h"
#include "OwnConnection.h"
#include "PostQueue.h"
#include "ReceivedMessage.h"
#include "RestrictionState.h"
#include "TimerHost.h"
#include "TrayIcon.h"
#include "UserSetup.h"

using namespace MainTimer;

namespace {

// The login-time rule looks again at the moment something falls due, and at least this often:
// a wall clock set forward, or a machine resumed from sleep (the timers' clock stops while it
// sleeps), is noticed within it.
constexpr std::uint64_t kLoginLimitsLongestMs = 60000;
// How often it looks while an input or a status change must be noticed at once (the account away
// automatically, or outside its login-time window).
constexpr std::uint64_t kLoginLimitsWatchMs = 1000;

// The blink modes of the tray by the pending conversation: the picture slot it flashes.
constexpr int kBlinkDefault = 2;
constexpr int kBlinkSender = 3;
constexpr int kBlinkSpecial = 5;
constexpr int kBlinkSystem = 6;
constexpr int kBlinkVerify = 7;

}  // namespace

CMainWindowTimers::CMainWindowTimers(MainWindowTimersHost& calls, TimerHost& timers,
                                     MainWindowClock& clock, IdleTimeSource& idle,
                                     DesktopProbe& desktop, CTrayIcon& tray,
                                     COwnConnection& connection)
    : m_calls(calls),
      m_timers(timers),
      m_clock(clock),
      m_idle(idle),
      m_desktop(desktop),
      m_tray(tray),
      m_connection(connection),
      m_programInput(clock.TickMs()) {}

CMainWindowTimers::~CMainWindowTimers() = default;

void CMainWindowTimers::ArmUpdaterCheck() {
  m_timers.SetTimer(kUpdater, PeriodMs(kUpdater));
}

void CMainWindowTimers::StartAtInitialisation(bool withFeatureShow) {
  for (const Id id : {kDock, kTrayHealth, kLoginLimits, kHotKeys, kFolderSize, kMessageBoxTip,
                      kLastLogin, kVoiceEngine}) {
    m_timers.SetTimer(id, PeriodMs(id));
  }
  ShowMessageBoxEntries();
  if (withFeatureShow) m_timers.SetTimer(kFeatureShow, PeriodMs(kFeatureShow));
}

bool CMainWindowTimers::OnTimer(UINT_PTR id) {
  switch (id) {
    case kDock:
      OnDock();
      break;
    case kDockShown:
      OnDockShown();
      break;
    case kTrayHealth:
      OnTrayHealth();
      break;
    case kConnecting:
      m_connection.OnConnectingTimer();
      break;
    case kLoginLimits:
      return OnLoginLimits();
    case kHotKeys:
      if (m_calls.Initialised()) {
        m_timers.KillTimer(kHotKeys);
        if (UserSetup::Instance().useKey == 1) m_calls.RegisterHotKeys(true);
      }
      break;
    case kRelogin:
      m_connection.OnReloginTimer();
      break;
    case kUpdater:
      m_timers.KillTimer(kUpdater);
      m_calls.StartUpdater(QStringLiteral("528"));
      break;
    case kWeatherTip:
      OnWeatherTip();
      break;
    case kWeatherHover:
      OnWeatherHover();
      break;
    case kFolderSize:
      m_timers.KillTimer(kFolderSize);
      m_calls.CheckPersonalFolderSize();
      break;
    case kMessageBoxTip:
      OnMessageBoxTip();
      break;
    case kLastLogin:
      m_timers.KillTimer(kLastLogin);
      m_calls.ShowLastLoginNotice();
      break;
    case kVoiceEngine:
      // Without an engine there is nothing to poll: the tick sleeps until one is ready.
      if (!m_calls.VoiceEngineReady()) {
        m_timers.KillTimer(kVoiceEngine);
      } else if (m_calls.Initialised()) {
        m_calls.PollVoiceEngine(m_calls.OwnPresence() == 0);
      }
      break;
    case kScreenCapture:
      m_timers.KillTimer(kScreenCapture);
      if (!m_captureRunning) {
        m_captureRunning = true;
        m_calls.RunScreenCapture();
        m_captureRunning = false;
      }
      break;
    case kFeatureShow:
      OnFeatureShow();
      break;
    case kRecordHandOver:
      OnRecordHandOver();
      break;
    default:
      break;
  }
  return true;
}

void CMainWindowTimers::OnDock() {
  if (UserSetup::Instance().autoHide != 1) {
    SleepDock();
    return;
  }
  DockState state;
  state.cursor = m_desktop.CursorPos();
  state.window = m_calls.WindowRect();
  state.visible = m_calls.WindowVisible();
  state.keepInFront = UserSetup::Instance().front != 0;
  // Asked only when the window would hide, as the rule needs it only then.
  state.popupInFront = !state.window.Contains(state.cursor) && m_calls.PopupInFront();
  const DockAction action = DockStep(state);
  // Away from the top edge, or hidden there with the pointer off its edge, the window stays
  // where it is until it moves or the pointer enters it: the timer sleeps until then.
  if (!action.moveTo && action.topmost == DockAction::Topmost::kUnchanged &&
      (state.window.top >= 2 || (!state.window.Contains(state.cursor) && !state.popupInFront))) {
    m_dockAsked.reset();
    m_dockHeldAt.reset();
    SleepDock();
    return;
  }
  if (!action.moveTo) {
    m_dockAsked.reset();
    m_dockHeldAt.reset();
  } else if (DockMoveRefused(*action.moveTo, state.window)) {
    return;
  } else {
    m_calls.MoveWindow(*action.moveTo);
  }
  if (action.topmost != DockAction::Topmost::kUnchanged)
    m_calls.SetTopmost(action.topmost == DockAction::Topmost::kTopmost);
}

bool CMainWindowTimers::DockMoveRefused(const DockRect& moveTo, const DockRect& window) {
  if (m_dockAsked == moveTo) {
    // Asked at the last tick, and the window is not there.
    if (!m_dockHeldAt) m_dockHeldAt = window;
    if (*m_dockHeldAt == window) return true;
  }
  m_dockAsked = moveTo;
  m_dockHeldAt.reset();
  return false;
}

void CMainWindowTimers::SleepDock() {
  m_timers.KillTimer(kDock);
  m_dockAsleep = true;
}

void CMainWindowTimers::WakeDock() {
  if (!m_dockAsleep) return;
  m_dockAsleep = false;
  m_timers.SetTimer(kDock, PeriodMs(kDock));
}

void CMainWindowTimers::WatchShownDockedWindow() {
  m_dockAsleep = false;
  m_timers.KillTimer(kDock);
  m_timers.SetTimer(kDockShown, PeriodMs(kDockShown));
}

void CMainWindowTimers::OnDockShown() {
  if (m_calls.WindowRect().Contains(m_desktop.CursorPos()) ||
      m_desktop.ForegroundWindow() != m_calls.MainWindow()) {
    m_timers.KillTimer(kDockShown);
    m_timers.SetTimer(kDock, PeriodMs(kDock));
  }
}

void CMainWindowTimers::OnTrayHealth() {
  // Whether the desktop's notification area is there, and where, is a round trip to the display
  // server: it is asked at every kTrayAreaLookTicks-th tick, not at every frame of the flashing.
  const bool lookAtArea = m_trayAreaWait == 0;
  bool areaCameBack = false;
  if (lookAtArea) {
    areaCameBack = m_tray.AreaCameBack();
    m_trayAreaWait = kTrayAreaLookTicks;
  }
  --m_trayAreaWait;
  if (m_tray.added && m_tray.addResult == 0 && lookAtArea && m_tray.AreaSeen()) {
    // Refused: added again at the looks at the notification area while it is there.
    LogError(__FILE__, __LINE__, u"托盘图标生成失败！\r\n");
    m_tray.Delete();
    m_tray.Add(m_calls.TrayOwner());
    m_tray.SetIconIndex(m_calls.OwnPresence());
    m_tray.SetTip(m_calls.TrayTip());
  } else if (areaCameBack && m_tray.added) {
    // The desktop's panel was started again: the icon it held is gone.
    m_calls.ReAddTrayIcon();
  }
  // The whole 64-bit counter is kept, so ids given after a restart never repeat earlier ones.
  const std::uint64_t fileId = m_calls.FileIdCounter();
  if (fileId != m_savedFileId) {
    m_savedFileId = fileId;
    m_calls.SaveFileIdCounter(fileId);
  }
  if (lookAtArea && m_boxTipWaitsForTray && m_calls.TrayPlaceKnown()) WakeMessageBoxTip();
  if (m_connection.ReloginRunning()) return;
  FlashTray();
}

void CMainWindowTimers::FlashTray() {
  const std::optional<PendingHead> head = m_calls.FirstPendingNotice();
  if (!head) {
    if (m_trayKey.isEmpty()) return;
    m_tray.blinking = 0;
    m_tray.blinkPhase = 0;
    m_tray.SetIconIndex(m_tray.statusIndex);
    m_trayKey.clear();
    return;
  }
  if (head->key != m_trayKey) {
    m_trayKey = head->key;
    int mode = kBlinkDefault;
    if (head->kind == 4) {
      mode = kBlinkSystem;
    } else if (head->kind >= 11 && head->kind <= 14) {
      mode = kBlinkVerify;
    } else if (head->avatarIndex == -1) {
      mode = kBlinkDefault;
    } else if (head->avatarIndex == -2) {
      mode = kBlinkSpecial;
    } else if (const QIcon picture = m_calls.SenderTrayIcon(*head); !picture.isNull()) {
      m_tray.icons[kTraySender] = picture;
      mode = kBlinkSender;
    }
    m_tray.blinkMode = mode;
  }
  m_tray.Blink();
}

std::uint32_t CMainWindowTimers::LastInputTick(std::uint32_t now) {
  if (const std::optional<std::uint32_t> idle = m_idle.IdleMs()) return now - *idle;
  return m_programInput;
}

void CMainWindowTimers::NoteProgramInput() {
  m_programInput = m_clock.TickMs();
}

bool CMainWindowTimers::OnLoginLimits() {
  const std::uint32_t now = m_clock.TickMs();
  const std::uint32_t lastInput = LastInputTick(now);
  const std::uint32_t idleSeconds = (now - lastInput) / 1000;
  const int presence = m_calls.OwnPresence();
  const QDateTime local = m_clock.LocalNow();
  const QTime time = local.time();
  const auto second =
      static_cast<std::uint32_t>(time.hour() * 3600 + time.minute() * 60 + time.second());
  const int outside =
      LoginTimeOutcome(RestrictionState::TimeWindow(), local.date().dayOfWeek(), second);
  if (presence != 0 && outside != 0) {
    m_calls.SetStatusOffline();
    m_calls.UpdateOwnAvatar();
    LogError(__FILE__, __LINE__, u"登录时间限制的自动离线%d\r\n", outside);
    ArmLoginLimits(now, lastInput, time, true);
    return false;
  }
  const UserSetup& setup = UserSetup::Instance();
  if (presence == 2 && setup.autoState == 1) {
    if (idleSeconds > static_cast<std::uint32_t>(setup.replayTime) * 60) {
      if (setup.leaveState == 0) {
        m_calls.SetStatusOffline();
      } else if (setup.leaveState == 1) {
        m_calls.SetStatusAway();
      }
      m_calls.UpdateOwnAvatar();
      m_autoAway = true;
      m_autoAwayStamp = lastInput;
    }
  } else if (m_autoAway &&
             static_cast<std::int32_t>(lastInput - m_autoAwayStamp) >
                 static_cast<std::int32_t>(kInputJitterMs) &&
             setup.nCancel == 1) {
    m_calls.SetStatusOnline();
    m_calls.UpdateOwnAvatar();
    m_autoAway = false;
  }
  ArmLoginLimits(now, lastInput, time, outside != 0);
  return true;
}

void CMainWindowTimers::ArmLoginLimits(std::uint32_t now, std::uint32_t lastInput,
                                       const QTime& time, bool outsideWindow) {
  std::uint64_t waitMs = kLoginLimitsLongestMs;
  const SignInTimeWindow& window = RestrictionState::TimeWindow();
  if (outsideWindow) {
    // Outside the login-time window an account that comes online goes offline at once.
    waitMs = kLoginLimitsWatchMs;
  } else if (window.valid) {
    // The window's outcome changes only at its two seconds of the day and at midnight (a new
    // weekday): the next look is at the first of them to come.
    const std::uint32_t second =
        static_cast<std::uint32_t>(time.hour() * 3600 + time.minute() * 60 + time.second());
    std::uint32_t edge = 86400;
    for (const std::uint32_t candidate : {window.firstSecond, window.lastSecond})
      if (candidate > second && candidate < edge) edge = candidate;
    waitMs = std::min<std::uint64_t>(
        waitMs, std::uint64_t{edge - second} * 1000 - static_cast<std::uint64_t>(time.msec()));
  }
  const UserSetup& setup = UserSetup::Instance();
  if (m_calls.OwnPresence() == 2 && setup.autoState == 1) {
    // Away once the idle time passes the limit by a whole second; input meanwhile moves that on,
    // which the look at that moment finds.
    const std::uint32_t limitSeconds = static_cast<std::uint32_t>(setup.replayTime) * 60;
    const std::uint64_t dueIdleMs = (std::uint64_t{limitSeconds} + 1) * 1000;
    const std::uint64_t idleMs = now - lastInput;
    waitMs = std::min(waitMs, idleMs < dueIdleMs ? dueIdleMs - idleMs : kLoginLimitsWatchMs);
  } else if (m_autoAway && setup.nCancel == 1) {
    // Away automatically: the first input brings the account back at once.
    waitMs = std::min(waitMs, kLoginLimitsWatchMs);
  }
  m_timers.SetTimer(kLoginLimits, static_cast<UINT>(std::max<std::uint64_t>(waitMs, 1)));
}

bool CMainWindowTimers::InWeatherArea(const QPoint& cursor) {
  const DockRect window = m_calls.WindowRect();
  return ::InWeatherArea(
      QRect(window.left, window.top, window.right - window.left, window.bottom - window.top),
      cursor);
}

void CMainWindowTimers::OnPointerRestsOnWeather() {
  // The timer that hides the tip runs from the rest on the area until the tip hides.
  m_weatherHover = true;
  m_timers.SetTimer(kWeatherTip, PeriodMs(kWeatherTip));
  m_timers.SetTimer(kWeatherHover, PeriodMs(kWeatherHover));
}

void CMainWindowTimers::OnWeatherTip() {
  // The tip shows only after the pointer rested on the weather area: until then there is
  // nothing to hide, and the timer sleeps.
  if (!m_weatherHover) {
    m_timers.KillTimer(kWeatherTip);
    return;
  }
  const QPoint cursor = m_desktop.CursorPos();
  if (m_calls.WeatherTipUnderCursor(cursor) || InWeatherArea(cursor)) return;
  m_calls.HideWeatherTip();
  m_weatherHover = false;
  m_timers.KillTimer(kWeatherTip);
}

void CMainWindowTimers::OnWeatherHover() {
  m_timers.KillTimer(kWeatherHover);
  const QPoint cursor = m_desktop.CursorPos();
  if (m_desktop.WindowAt(cursor) == m_calls.MainWindow() && m_weatherHover &&
      InWeatherArea(cursor)) {
    m_calls.ShowWeatherTip();
  }
}

void CMainWindowTimers::WakeMessageBoxTip() {
  m_boxTipWaitsForTray = false;
  m_timers.SetTimer(kMessageBoxTip, PeriodMs(kMessageBoxTip));
}

void CMainWindowTimers::ShowMessageBoxEntries() {
  m_calls.SetMessageBoxButtonFrame(m_calls.MessageBoxHasEntries() ? 3 : 0);
}

void CMainWindowTimers::WakeVoiceEngine() {
  m_timers.SetTimer(kVoiceEngine, PeriodMs(kVoiceEngine));
}

void CMainWindowTimers::OnMessageBoxTip() {
  if (!m_calls.FirstPendingNotice()) {
    // The pop-up shows only while notices wait: the timer sleeps until one comes.
    if (m_calls.MessageBoxTipExists()) m_calls.HideMessageBoxTip();
    m_timers.KillTimer(kMessageBoxTip);
    return;
  }
  if (!m_calls.MessageBoxTipExists()) return;
  if (!m_calls.MessageBoxTipShown() && !m_calls.TrayPlaceKnown()) {
    // The pointer cannot be found on a tray whose place is not known: the timer sleeps
    // without asking for the pointer until the tray health finds the place.
    m_timers.KillTimer(kMessageBoxTip);
    m_boxTipWaitsForTray = true;
    return;
  }
  const QPoint cursor = m_desktop.CursorPos();
  const bool onTray = m_calls.CursorOnTray(cursor);
  if (m_calls.MessageBoxTipShown()) {
    // Shown: it follows the notices while the pointer stays on the tray or on the pop-up.
    if (onTray || m_calls.MessageBoxTipContains(cursor)) {
      m_calls.UpdateAndPlaceMessageBoxTip(false);
    } else {
      m_calls.HideMessageBoxTip();
    }
  } else if (onTray) {
    m_calls.UpdateAndPlaceMessageBoxTip(true);
  }
}

void CMainWindowTimers::StartScreenCaptureSoon() {
  m_timers.SetTimer(kScreenCapture, PeriodMs(kScreenCapture));
}

void CMainWindowTimers::OnFeatureShow() {
  const HWND show = m_calls.FeatureShowWindow();
  if (show == HWND{}) {
    m_timers.KillTimer(kFeatureShow);
    return;
  }
  const QPoint cursor = m_desktop.CursorPos();
  m_calls.SetFeatureSlidesPaused(m_calls.FeatureShowRect().Contains(cursor) &&
                                 m_desktop.WindowAt(cursor) == show);
}

void CMainWindowTimers::QueueIncoming(std::unique_ptr<ReceivedMessage> record) {
  // The timer runs while the queue holds records; a record queued meanwhile waits its turn.
  if (m_incoming.empty()) m_timers.SetTimer(kRecordHandOver, PeriodMs(kRecordHandOver));
  m_incoming.push_back(std::move(record));
}

void CMainWindowTimers::OnRecordHandOver() {
  if (!m_incoming.empty()) {
    std::unique_ptr<ReceivedMessage> record = std::move(m_incoming.front());
    m_incoming.pop_front();
    if (record) PostToWindow(m_calls.MainWindow(), kMsgReceivedMessage, 0, std::move(record));
  }
  if (m_incoming.empty()) m_timers.KillTimer(kRecordHandOver);
}
