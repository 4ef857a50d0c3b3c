/*
 * Moves the own account between signed in and offline and decides when to try again. A lost
 * connection shows everything offline and arms a one-shot timer; its tick starts a login, whose
 * outcome comes back as success, failure or a forced sign-off. These paths share ConnectionState:
 * 1 marks an attempt under way, 0 none, and 2 at success selects away instead of online.
 * m_autoAttempt tells automatic attempts, whose ordinary failures stay silent, from the user's
 * own, which show a message.
 */
#include "OwnConnection.h"

#include <algorithm>

#include "ContactModelCalls.h"
#include "Log.h"
#include "LoginRestarter.h"
#include "MainWindowTimerIds.h"
#include "OwnConnectionHost.h"
#include "ReloginRequests.h"
#include "SignInValues.h"
#include "TimerHost.h"
#include "TrayIcon.h"
#include "WinFormat.h"

namespace {

constexpr WPARAM kReasonOutdatedClient = 8;
constexpr UINT kLongestRetryMs = 300000;

// ShowSignOff recognises a notice by comparing its whole text, so these strings must equal the
// incoming ones to the character, line breaks included.
const QString kElsewhereText = QStringLiteral(
    "您的帐号在另一地点登录，您被迫下线。\r\n\r\n"
    "如果这不是您本人的操作，那么您的密码很有可能已经泄露，建议您修改密码。");
const QString kPasswordChangedText = QStringLiteral("密码修改成功，请重新登录！");

QString ModeSwitchedText() {
  return WinFormat(u"由于管理员切换了组织模式，您需要关闭并重新启动%s。",
                   SignInValues::ProductDisplayName());
}

QString PasswordResetText() {
  return WinFormat(u"很抱歉，由于您的密码已被修改等原因，出于安全考虑，您需要关闭并重新启动%s。",
                   SignInValues::ProductDisplayName());
}

}  // namespace

COwnConnection::COwnConnection(OwnConnectionHost& calls, TimerHost& timers, CTrayIcon& tray,
                               LoginRestarter& restarter)
    : m_calls(calls), m_timers(timers), m_tray(tray), m_restarter(restarter) {}

// Grows by one timer period per attempt: 0 gives one period, 1 gives two, and a negative count is
// treated as 0. The product is taken in 64 bits, so a large count reaches the cap of 300000 ms
// instead of wrapping to a short delay.
UINT COwnConnection::RetryDelayMs(int attempts) {
  const std::uint64_t delay = (static_cast<std::uint64_t>(std::max(attempts, 0)) + 1) *
                              MainTimer::PeriodMs(MainTimer::kRelogin);
  return static_cast<UINT>(std::min<std::uint64_t>(delay, kLongestRetryMs));
}

void COwnConnection::ArmRelogin(UINT delayMs) {
  m_timers.SetTimer(MainTimer::kRelogin, delayMs);
  m_reloginTimerArmed = true;
}

void COwnConnection::KillRelogin() {
  if (!m_reloginTimerArmed) return;
  m_timers.KillTimer(MainTimer::kRelogin);
  m_reloginTimerArmed = false;
}

void COwnConnection::StopReloginAnimation() {
  if (m_reloginRunning) m_timers.KillTimer(MainTimer::kConnecting);
  m_reloginRunning = false;
}

// minIcons guards the index: the callers pass 0 with 0, 1 with 1 and 2 with 2, so index 2 needs at
// least three icons. The index is recorded even when the icon is left alone, as it is while
// notices are pending.
void COwnConnection::ShowTrayStatus(int index, int minIcons) {
  m_tray.statusIndex = index;
  if (m_calls.PendingNoticesEmpty() && m_tray.added && m_tray.iconCount > minIcons)
    m_tray.SetIconIndex(index);
}

void COwnConnection::MarkAllContactsOffline() {
  m_calls.HideLoginCountElements();
  m_calls.EnableLoginManagerRows(false);
  m_calls.UpdateOwnAvatar();
  ContactModelCalls::Current().MarkAllOffline();
  m_calls.ForgetPendingTransfers();
}

// Overwrites the own presence with 0, so a caller that wants to restore it later must read it
// first, as OnConnectionLost does.
void COwnConnection::ShowOffline() {
  m_calls.SetOwnPresence(0);
  MarkAllContactsOffline();
  m_calls.ShowOwnStatus(6, QStringLiteral("[离线]"));
  ShowTrayStatus(0, 0);
}

void COwnConnection::OnConnectionLost() {
  m_attempts = 0;
  KillRelogin();
  // A second loss while already offline keeps the presence the user had before the first.
  if (const int presence = m_calls.OwnPresence(); presence != 0) m_presenceToRequest = presence;
  ShowOffline();
  ArmRelogin(MainTimer::PeriodMs(MainTimer::kRelogin));
}

void COwnConnection::OnLoginSucceeded() {
  m_calls.ReloadReceivedIds();
  m_autoAttempt = false;
  m_attempts = 0;
  KillRelogin();
  if (ConnectionState == 2) {
    m_calls.SetOwnPresence(1);
    m_calls.AnnounceOwnPresence(1);
    m_calls.ShowOwnStatus(3, QStringLiteral("[离开]"));
    ShowTrayStatus(1, 1);
  } else {
    m_calls.SetOwnPresence(2);
    m_calls.AnnounceOwnPresence(2);
    m_calls.ShowOwnStatus(0, QStringLiteral("[在线]"));
    ShowTrayStatus(2, 2);
  }
  StopReloginAnimation();
  SendReloginRequests(m_calls.CollectSyncSince(), m_calls);
  m_calls.UpdateOwnAvatar();
  // Undoes the disabling in MarkAllContactsOffline.
  m_calls.EnableLoginManagerRows(true);
  m_calls.RefillLoginManager();
  m_calls.ShowLastLoginNoticeAfterRelogin();
  m_calls.RefreshPublicGroupItems();
}

void COwnConnection::OnLoginFailed(WPARAM reason, const QString& text) {
  ShowOffline();
  StopReloginAnimation();
  // The program quits whatever the user answers; the answer 1 only starts the updater first. The
  // return comes before a retry could be armed.
  if (reason == kReasonOutdatedClient && ConnectionState != 0) {
    if (m_calls.ShowMessageBox(text, QStringLiteral("提示"), 2, 1, 3) == 1)
      m_calls.StartUpdater(QStringLiteral("513"));
    ConnectionState = 0;
    m_calls.QuitApplication();
    return;
  }
  KillRelogin();
  if (m_autoAttempt) {
    // Automatic attempts go on for as long as the connection stays down, at most five
    // minutes apart.
    ArmRelogin(RetryDelayMs(m_attempts));
    // Cleared until the next tick starts a login, so one the user starts in the meantime counts as
    // manual and shows its error.
    m_autoAttempt = false;
  } else if (ConnectionState != 0 && !text.isEmpty()) {
    m_calls.ShowMessageBox(text, QStringLiteral("提示"), 2, 0, 3);
  }
  ConnectionState = 0;
}

// False only when the user chose to sign in again after a login elsewhere: SetStatusOnline has
// then been called, and the caller must not reset ConnectionState afterwards.
bool COwnConnection::ShowSignOff(const QString& text) {
  bool reloginChosen = false;
  if (text == kElsewhereText) {
    if (m_calls.ShowSignOffNotice(text, true, reloginChosen) == 1 && reloginChosen) {
      ConnectionState = 0;
      m_calls.SetStatusOnline();
      return false;
    }
  } else if (text == kPasswordChangedText) {
    m_calls.SetStatusOffline();
    if (m_calls.ShowSignOffNotice(text, false, reloginChosen) == 1) {
      m_calls.RestartProgram(QStringLiteral("changeuser"));
      m_calls.QuitApplication();
    }
  } else if (text == PasswordResetText()) {
    if (m_calls.ShowSignOffNotice(text, true, reloginChosen) == 1 && reloginChosen) {
      m_calls.RestartProgram(QStringLiteral("changeuser"));
      m_calls.QuitApplication();
    }
  } else if (text == ModeSwitchedText()) {
    LogError(__FILE__, __LINE__, text);
    if (m_calls.ShowMessageBox(text, QStringLiteral("提示"), 0, 1, 1) == 1) {
      m_calls.MarkQuitting();
      m_calls.RestartProgram(QStringLiteral("changeuser"));
      m_calls.QuitApplication();
    }
  } else {
    m_calls.ShowSignOffMessage(text);
  }
  return true;
}

void COwnConnection::OnForcedOffline(const QString& reason) {
  ShowOffline();
  // Unlike a lost connection, a forced sign-off leaves no retry armed.
  KillRelogin();
  if (m_autoAttempt) {
    m_attempts = 0;
    m_autoAttempt = false;
    ConnectionState = 0;
    return;
  }
  QString text = reason;
  // Only a repeat of the mode-switch notice is kept back: any other notice still shows.
  if (text == ModeSwitchedText()) {
    if (m_modeSwitchSeen) text.clear();
    m_modeSwitchSeen = true;
  }
  if (ConnectionState != 0 && !text.isEmpty()) {
    m_calls.HideLoginPlaceRow();
    if (!ShowSignOff(text)) return;
  }
  ConnectionState = 0;
}

bool COwnConnection::SignInAgain(int presence) {
  ConnectionState = 1;
  m_calls.ClearServerOfflineNotice();
  if (!m_restarter.Restart(presence)) {
    LogError(__FILE__, __LINE__, u"no receive thread to sign in again\r\n");
    ConnectionState = 0;
    return false;
  }
  // Set only once the restart was accepted; OnLoginSucceeded and OnLoginFailed stop the animation
  // by this flag.
  m_reloginRunning = true;
  m_timers.SetTimer(MainTimer::kConnecting, MainTimer::PeriodMs(MainTimer::kConnecting));
  return true;
}

void COwnConnection::OnReloginTimer() {
  // Killed first, so one arming gives at most one attempt.
  m_timers.KillTimer(MainTimer::kRelogin);
  // After the organisation mode was switched the program must be restarted: no more logins
  // (the timer stays marked as armed).
  if (m_modeSwitchSeen) return;
  if (ConnectionState != 1 && m_calls.OwnPresence() == 0) {
    // Counted before the login: after a lost connection the first wait is one period, a failed
    // first attempt finds 1 here and waits two, the next waits three.
    ++m_attempts;
    m_autoAttempt = SignInAgain(m_presenceToRequest);
  }
  m_reloginTimerArmed = false;
}

void COwnConnection::OnConnectingTimer() {
  m_tray.ToggleConnecting();
}
