#pragma once
// The main window's connection state and its timers, with what they use of the outside world:
// the window's own timers, the machine's clock, the desktop's idle time and probe, and the
// receive thread of the sign-in, each the program's own unless a test gives its fake. It makes
// the host of both over the window's parts, wakes the timers on the program's input and on a new
// pending notice, and starts the screen capture of the hot key. UI thread.

#include <functional>
#include <memory>

class COwnConnection;
class CMainWindowTimers;
class CTrayIcon;
class DesktopProbe;
class IdleTimeSource;
class InputActivityFilter;
class LoginRestarter;
class MainWindowClock;
class MainWindowParts;
class MainWindowStateHost;
class TimerHost;

class CMainWindowConnection {
 public:
  // What the timers and the connection state use of the outside world; each one left null is
  // the program's own (the window's timers, the machine's clock, the desktop, the receive
  // thread of the sign-in). Tests put their fakes here.
  struct Parts {
    TimerHost* timers = nullptr;
    MainWindowClock* clock = nullptr;
    IdleTimeSource* idle = nullptr;
    DesktopProbe* desktop = nullptr;
    LoginRestarter* restarter = nullptr;
  };

  // window: the main window, which outlives this object; onNewNotice: a pending notice came,
  // after the message-box tip's timer woke for the first of them.
  CMainWindowConnection(MainWindowParts& window, std::function<void()> onNewNotice);
  ~CMainWindowConnection();
  CMainWindowConnection(const CMainWindowConnection&) = delete;
  CMainWindowConnection& operator=(const CMainWindowConnection&) = delete;

  // Makes the connection state and the timers on the tray icon (which must outlive the
  // window) and arms the timers that run from the end of the initialisation on (the
  // new-feature show's only when it is to run). Once: the initialisation calls it, unless a
  // test did before with parts of its own.
  void Start(CTrayIcon& tray, const Parts& parts, bool withFeatureShow = false);
  // Makes the connection state and the timers without arming any (once).
  void Make(CTrayIcon& tray, const Parts& parts);
  // The timers and the connection state go, before the window they act on.
  void Close();

  // Null before Make.
  COwnConnection* Connection() { return m_connection.get(); }
  CMainWindowTimers* Timers() { return m_timers.get(); }
  // Where the pointer is and which window is in front or under it (the timers' probe).
  DesktopProbe& Probe();

 private:
  MainWindowParts& m_window;
  std::function<void()> m_onNewNotice;
  std::unique_ptr<MainWindowStateHost> m_stateCalls;
  // The program's own parts, made for those a caller did not give.
  std::unique_ptr<TimerHost> m_ownTimerHost;
  std::unique_ptr<MainWindowClock> m_ownClock;
  std::unique_ptr<IdleTimeSource> m_ownIdle;
  std::unique_ptr<DesktopProbe> m_ownDesktop;
  DesktopProbe* m_probe = nullptr;  // the given probe or m_ownDesktop
  std::unique_ptr<LoginRestarter> m_ownRestarter;
  std::unique_ptr<InputActivityFilter> m_inputFilter;
  std::unique_ptr<COwnConnection> m_connection;
  std::unique_ptr<CMainWindowTimers> m_timers;
  bool m_bStarted = false;
};
