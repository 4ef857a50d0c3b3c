/*
 * Builds and takes down the connection state and the timers of the main window. Make fills each
 * outside part the caller left null with the program's own, builds COwnConnection and then the
 * timers on top of it, and hooks both to new notices, program input and the capture hot key. Start
 * does the same and then arms the timers; Close unhooks the notices and drops the timers before
 * the connection they refer to.
 */
#include "MainWindowConnection.h"

#include "HotKeys.h"
#include "InputActivityFilter.h"
#include "MainWindowDesktop.h"
#include "MainWindowParts.h"
#include "MainWindowStateHost.h"
#include "MainWindowTimers.h"
#include "OwnConnection.h"
#include "PendingNotices.h"
#include "QtDesktopProbe.h"
#include "RecvThreadRestarter.h"
#include "SystemMainWindowClock.h"
#include "TenSileDialog.h"
#include "WndTimerHost.h"
#include "XcbIdleTimeSource.h"

CMainWindowConnection::CMainWindowConnection(MainWindowParts& window,
                                             std::function<void()> onNewNotice)
    : m_window(window), m_onNewNotice(std::move(onNewNotice)) {}

// Defined here, where the held types are complete; the header only declares them, and unique_ptr
// cannot delete an incomplete type.
CMainWindowConnection::~CMainWindowConnection() = default;

void CMainWindowConnection::Start(CTrayIcon& tray, const Parts& parts, bool withFeatureShow) {
  if (m_bStarted) return;
  m_bStarted = true;
  // After an earlier Make this call returns at once, and the parts given to Start are then
  // ignored.
  Make(tray, parts);
  m_timers->StartAtInitialisation(withFeatureShow);
}

void CMainWindowConnection::Make(CTrayIcon& tray, const Parts& parts) {
  if (m_timers) return;
  CTenSileDialog& dialog = m_window.Dialog();
  m_stateCalls = std::make_unique<MainWindowStateHost>(m_window);
  if (!parts.timers) m_ownTimerHost = std::make_unique<WndTimerHost>(dialog);
  if (!parts.clock) m_ownClock = std::make_unique<SystemMainWindowClock>();
  if (!parts.idle) m_ownIdle = std::make_unique<XcbIdleTimeSource>();
  if (!parts.desktop) m_ownDesktop = std::make_unique<QtDesktopProbe>();
  if (!parts.restarter)
    m_ownRestarter = std::make_unique<RecvThreadRestarter>(dialog.GetSafeHwnd());
  TimerHost& host = parts.timers ? *parts.timers : *m_ownTimerHost;
  MainWindowClock& clock = parts.clock ? *parts.clock : *m_ownClock;
  IdleTimeSource& idle = parts.idle ? *parts.idle : *m_ownIdle;
  DesktopProbe& desktop = parts.desktop ? *parts.desktop : *m_ownDesktop;
  m_probe = &desktop;
  LoginRestarter& restarter = parts.restarter ? *parts.restarter : *m_ownRestarter;
  m_connection = std::make_unique<COwnConnection>(*m_stateCalls, host, tray, restarter);
  m_timers = std::make_unique<CMainWindowTimers>(*m_stateCalls, host, clock, idle, desktop, tray,
                                                 *m_connection);
  // The timer wakes before the window's own callback runs, and only for the first notice; the
  // callback runs for each one.
  m_window.Pending().SetOnNewNotice([this](bool first) {
    if (first) m_timers->WakeMessageBoxTip();
    if (m_onNewNotice) m_onNewNotice();
  });
  m_inputFilter = std::make_unique<InputActivityFilter>([this] { m_timers->NoteProgramInput(); });
  m_window.Desktop().HotKeys().SetCaptureLater([this, &dialog] {
    dialog.activateWindow();
    dialog.setFocus();
    m_timers->StartScreenCaptureSoon();
  });
}

void CMainWindowConnection::Close() {
  // The notice callback uses m_timers, so it has to go before the timers do.
  m_window.Pending().SetOnNewNotice({});
  m_timers.reset();
  m_connection.reset();
}

// Works before Make too, by creating the desktop's own probe on demand. Make may put another one
// in its place, so do not keep the reference across it.
DesktopProbe& CMainWindowConnection::Probe() {
  if (!m_probe) {
    m_ownDesktop = std::make_unique<QtDesktopProbe>();
    m_probe = m_ownDesktop.get();
  }
  return *m_probe;
}
