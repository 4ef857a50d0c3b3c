#pragma once
// An X server of the test's own (Xvfb on a free display, stopped with the object and killed by
// the kernel when the test process ends in any other way) and a connection to it through which
// the test acts as the user at the screen: it finds the programs' windows by their process,
// title and class, reads what the screen shows, and moves the pointer, clicks and types through
// the XTest extension. There is no window manager: the test gives the keyboard focus to the
// window it types into, as a window manager would on a click.
//
// Waits end on X events: a window mapped, a title changed, a window drawn (Damage), and on
// changes of watched folders (inotify), each time the condition is looked at again.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ReadyHelper.h"

struct _XDisplay;

class XServer {
 public:
  // A top-level window as the server knows it: screen rectangle, title (_NET_WM_NAME, else
  // WM_NAME) and the process of _NET_WM_PID.
  struct Window {
    unsigned long id = 0;
    QRect rect;
    QString title;
    pid_t pid = 0;
    bool popup = false;  // override-redirect (menus, tool tips)
  };

  static constexpr QSize kScreenSize{1600, 1200};

  XServer();
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // Whether the server runs, the connection is open and it has the XTest and Damage extensions;
  // otherwise Failure() says why.
  bool Started() const { return m_display != nullptr; }
  const QString& Failure() const { return m_failure; }
  // ":<n>", for the DISPLAY of the programs started on it.
  std::string DisplayName() const { return ':' + m_server->Line(); }

  // The whole screen.
  QRect Screen() const { return QRect(QPoint(0, 0), kScreenSize); }

  // The mapped top-level windows of the process (its menus included), in stacking order
  // (bottom first).
  std::vector<Window> Windows(pid_t pid);
  // Waits until a mapped top-level window of the process satisfies match; nothing when none
  // did within the time.
  std::optional<Window> WaitForWindow(pid_t pid, const std::function<bool(const Window&)>& match,
                                      int timeoutMs);
  // Waits until the window is no longer mapped.
  bool WaitForWindowGone(unsigned long id, int timeoutMs);
  // Looks at the condition now and after every X event and every change in a watched folder
  // until it holds or the time runs out.
  bool WaitUntil(const std::function<bool()>& condition, int timeoutMs);
  // How many drawings the screen has seen so far, everything sent until now included.
  std::size_t DrawCount();
  // Waits until a drawing after the first since ones touched the rectangle (screen
  // coordinates): a window mapped shows what lay beneath it until its program draws it.
  bool WaitForDrawn(std::size_t since, const QRect& rect, int timeoutMs);
  // Folders whose changes (a file written, made or renamed into it) wake WaitUntil.
  bool WatchFolder(const QString& folder);

  // What the screen shows in the rectangle (screen coordinates).
  QImage Grab(const QRect& rect);

  // The pointer to the point and one click (count 2: a double click) of the button (1 left,
  // 3 right) there.
  void Click(QPoint at, int count = 1, unsigned button = 1);
  // Moves the top-level window, as the user drags it by its caption.
  void Move(unsigned long window, QPoint to);
  // The keyboard focus to the window.
  void Focus(unsigned long window);
  // One key (an X keysym) pressed and released while the modifier keysyms are held.
  void Key(unsigned long keysym, const std::vector<unsigned long>& modifiers = {});
  // Types printable ASCII text key by key (Shift where the character needs it).
  void Type(const QString& text);

 private:
  struct Watches;
  // Handles the events that arrived; true when there was one.
  bool DrainEvents();
  // Property and structure events of the top-level windows not followed yet.
  void FollowWindows();
  std::optional<Window> Describe(unsigned long id);
  QString TextProperty(unsigned long id, const char* name, bool utf8);
  unsigned KeycodeOf(unsigned long keysym);

  std::unique_ptr<ReadyHelper> m_server;
  _XDisplay* m_display = nullptr;
  int m_damageEvent = 0;
  std::unique_ptr<Watches> m_watches;
  QString m_failure;
};
