#pragma once
// The signed-in account's own connection state in the main window: what a lost connection, a
// refused or accepted automatic login and a sign-off by the server do to the own presence, the
// status, the tray and the contacts, and the automatic re-login on the re-login timer. The
// same receive-thread object signs in again each time (LoginRestarter). UI thread.

#include <QString>

#include <cstdint>

#include "WinTypes.h"

class OwnConnectionHost;
class CTrayIcon;
class LoginRestarter;
class TimerHost;

class COwnConnection {
 public:
  // Every reference must outlive the object.
  COwnConnection(OwnConnectionHost& calls, TimerHost& timers, CTrayIcon& tray,
                 LoginRestarter& restarter);

  // The connection broke (WM_USER+2039).
  void OnConnectionLost();
  // A login was accepted (WM_USER+2030); ConnectionState tells online (3) or away (2).
  void OnLoginSucceeded();
  // A login was refused (WM_USER+2029) with a reason code and its text.
  void OnLoginFailed(WPARAM reason, const QString& text);
  // The server signed the account off (WM_USER+2031) with a reason's text.
  void OnForcedOffline(const QString& text);

  // Timer 18: signs in again unless a login runs or the user chose a presence meanwhile.
  void OnReloginTimer();
  // Timer 5: the tray alternates its offline and online icons.
  void OnConnectingTimer();

  // The own presence 0 and the offline status everywhere (also the user's own "offline").
  void ShowOffline();
  // Every contact and the own record offline, with the elements that show sign-ins.
  void MarkAllContactsOffline();
  // Starts a login with this presence on the receive thread (also for the status commands):
  // login phase 1, and the tray animates until the outcome arrives. false when there is no
  // receive thread (the phase is 0 again).
  bool SignInAgain(int presence);
  // The user went offline: no animation any longer.
  void StopReloginAnimation();
  // The user chose a presence: the waiting automatic re-login (timer 18) is given up.
  void CancelReloginTimer() { KillRelogin(); }
  // The administrator switched the organisation mode: no more sign-ins until a restart.
  bool OrganisationModeSwitched() const { return m_modeSwitchSeen; }

  // The delay of the next automatic attempt after a refused one: 30 s times the attempt
  // number plus one, at most five minutes.
  static UINT RetryDelayMs(int attempts);

  int PresenceToRequest() const { return m_presenceToRequest; }
  bool ReloginRunning() const { return m_reloginRunning; }
  bool ReloginTimerArmed() const { return m_reloginTimerArmed; }
  bool AutomaticAttemptRunning() const { return m_autoAttempt; }
  int AttemptCount() const { return m_attempts; }

 private:
  void ArmRelogin(UINT delayMs);
  void KillRelogin();
  // The tray shows its status icon when nothing waits and more than minIcons are loaded.
  void ShowTrayStatus(int index, int minIcons);
  // The sign-off notice by its text; false to end without the last step (re-login chosen).
  bool ShowSignOff(const QString& text);

  OwnConnectionHost& m_calls;
  TimerHost& m_timers;
  CTrayIcon& m_tray;
  LoginRestarter& m_restarter;

  int m_presenceToRequest = 2;
  bool m_autoAttempt = false;
  int m_attempts = 0;
  bool m_reloginRunning = false;     // timer 5 armed
  bool m_reloginTimerArmed = false;  // timer 18 armed
  bool m_modeSwitchSeen = false;     // the organisation mode was switched
};
