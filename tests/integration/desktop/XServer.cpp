/*
 * Starts a private Xvfb, opens one Xlib connection to it and plays the user through XTest. The
 * constructor sets m_display last, so a failure on the way leaves it null with m_failure set, and
 * the other methods need a started server. Waiting runs through WaitUntil(), which follows new
 * windows, drains events into Watches, asks the condition and then sleeps in poll() on the X
 * connection and the inotify descriptor. Input methods end with XSync(), so the server has handled
 * the input on return, but a program's reaction still has to be waited for.
 */
#include "XServer.h"

#include <QFile>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <set>

// Xlib's macros (None, Bool, Status, KeyPress...) stay in this file.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

// State of the waits, defined here so that the header needs no Xlib types.
struct XServer::Watches {
  // Stays -1 when inotify is not to be had: WatchFolder() then returns false and WaitUntil() polls
  // the X connection alone.
  int inotify = -1;
  // Top-level windows whose events are already selected; DrainEvents() takes a window out when it
  // is destroyed, so a reused id is followed afresh.
  std::set<::Window> followed;
  // Every rectangle drawn on the screen, numbered from 1 on.
  std::vector<QRect> drawn;
  ~Watches() {
    if (inotify >= 0) close(inotify);
  }
};

XServer::XServer() : m_watches(std::make_unique<Watches>()) {
  // With -displayfd 1 Xvfb picks a free display and writes its number to standard output;
  // DisplayName() puts a colon before that line.
  m_server = std::make_unique<ReadyHelper>(std::vector<std::string>{
      "/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0",
      std::to_string(kScreenSize.width()) + 'x' + std::to_string(kScreenSize.height()) + "x24",
      "-nolisten", "tcp"});
  if (m_server->Line().empty()) {
    m_failure = QStringLiteral("Xvfb did not start (tools/install-deps.sh installs it)");
    return;
  }
  // Xvfb keeps no access list: the connection needs no cookie, and Xlib reads none from the
  // user's home.
  const QByteArray noCookies =
      QFile::encodeName(qEnvironmentVariable("XDG_RUNTIME_DIR")) + "/no-xauthority";
  setenv("XAUTHORITY", noCookies.constData(), 1);
  Display* display = XOpenDisplay(DisplayName().c_str());
  if (!display) {
    m_failure = QStringLiteral("the connection to the X server failed");
    return;
  }
  int event = 0, error = 0, major = 0, minor = 0;
  // m_damageEvent receives the extension's first event number, which DrainEvents() needs to
  // recognise damage events.
  if (!XTestQueryExtension(display, &event, &error, &major, &minor) ||
      !XDamageQueryExtension(display, &m_damageEvent, &error)) {
    m_failure = QStringLiteral("the X server has no XTest or no Damage extension");
    XCloseDisplay(display);
    return;
  }
  // A window may go between listing it and asking about it: such a request fails and is
  // passed over (the asking functions then return nothing).
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  // Reports top-level windows being created, mapped, moved and destroyed, which wakes a wait even
  // for windows not followed yet.
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  // Drawing anywhere on the screen, the windows' included, reports its rectangle.
  XDamageCreate(display, DefaultRootWindow(display), XDamageReportRawRectangles);
  // Non-blocking, so that DrainEvents() can read until nothing is left; close-on-exec, so that
  // started programs do not inherit it.
  m_watches->inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  m_display = display;
}

XServer::~XServer() {
  // Runs before the members are destroyed, so the connection closes while m_server still exists.
  if (m_display) XCloseDisplay(m_display);
}

QString XServer::TextProperty(unsigned long id, const char* name, bool utf8) {
  const Atom property = XInternAtom(m_display, name, False);
  // A property of a type other than the wanted one comes back without bytes, so a _NET_WM_NAME
  // that is not UTF8_STRING reads as empty and Describe() turns to WM_NAME.
  const Atom wanted = utf8 ? XInternAtom(m_display, "UTF8_STRING", False) : AnyPropertyType;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(m_display, id, property, 0, 4096, False, wanted, &type, &format, &count,
                         &after, &data) != Success ||
      !data)
    return {};
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count));
  XFree(data);
  // The count is in items of the format's size, so only 8-bit items are text bytes; the data is
  // freed before this return.
  if (format != 8) return {};
  return utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

std::optional<XServer::Window> XServer::Describe(unsigned long id) {
  XWindowAttributes attributes;
  // A window that has gone, or that is not viewable, gives nothing; WaitForWindowGone() relies on
  // this.
  if (!XGetWindowAttributes(m_display, id, &attributes) || attributes.map_state != IsViewable)
    return std::nullopt;
  Window window;
  window.id = id;
  // The position is relative to the parent, which for a top-level window is the root, hence screen
  // coordinates.
  window.rect = QRect(attributes.x, attributes.y, attributes.width, attributes.height);
  window.popup = attributes.override_redirect;
  window.title = TextProperty(id, "_NET_WM_NAME", true);
  if (window.title.isEmpty()) window.title = TextProperty(id, "WM_NAME", false);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(m_display, id, XInternAtom(m_display, "_NET_WM_PID", False), 0, 1, False,
                         XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
      data) {
    // Xlib hands out 32-bit items as longs, also where a long has 64 bits, so the value is read
    // through a long. Without the property pid stays 0.
    if (format == 32 && count == 1) window.pid = static_cast<pid_t>(*reinterpret_cast<long*>(data));
    XFree(data);
  }
  return window;
}

std::vector<XServer::Window> XServer::Windows(pid_t pid) {
  std::vector<Window> found;
  ::Window root = 0, parent = 0;
  ::Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count))
    return found;
  for (unsigned i = 0; i < count; ++i) {
    // A child of the root may vanish after XQueryTree() listed it; Describe() then returns nothing
    // and the loop goes on.
    std::optional<Window> window = Describe(children[i]);
    if (window && window->pid == pid) found.push_back(*window);
  }
  if (children) XFree(children);
  return found;
}

void XServer::FollowWindows() {
  ::Window root = 0, parent = 0;
  ::Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count))
    return;
  for (unsigned i = 0; i < count; ++i) {
    const ::Window child = children[i];
    // insert() reports false for a window already followed, which saves selecting its events again
    // on every round of WaitUntil().
    if (!m_watches->followed.insert(child).second) continue;
    XSelectInput(m_display, child, PropertyChangeMask | StructureNotifyMask);
  }
  if (children) XFree(children);
}

bool XServer::DrainEvents() {
  bool any = false;
  // XPending() also flushes the requests still buffered, so they reach the server before a wait
  // sleeps.
  while (XPending(m_display) > 0) {
    XEvent event;
    XNextEvent(m_display, &event);
    any = true;
    if (event.type == m_damageEvent + XDamageNotify) {
      const XRectangle& area = reinterpret_cast<XDamageNotifyEvent*>(&event)->area;
      m_watches->drawn.emplace_back(area.x, area.y, area.width, area.height);
    } else if (event.type == DestroyNotify) {
      m_watches->followed.erase(event.xdestroywindow.window);
    }
  }
  if (m_watches->inotify >= 0) {
    char buffer[4096];
    // The content of the notices is dropped: that something changed is enough to ask the condition
    // again.
    while (read(m_watches->inotify, buffer, sizeof buffer) > 0)
      any = true;
  }
  return any;
}

bool XServer::WatchFolder(const QString& folder) {
  return m_watches->inotify >= 0 &&
         inotify_add_watch(m_watches->inotify, QFile::encodeName(folder).constData(),
                           IN_MODIFY | IN_CREATE | IN_MOVED_TO) >= 0;
}

bool XServer::WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
  // The steady clock keeps the time limit right when the system time is set.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    FollowWindows();
    DrainEvents();
    // Asked before the time is checked, so a timeout of 0 still looks once and a late change gets
    // a last look.
    if (condition()) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return false;
    // What the condition's own requests brought in is looked at before sleeping.
    if (DrainEvents()) continue;
    pollfd ready[2] = {{ConnectionNumber(m_display), POLLIN, 0}, {m_watches->inotify, POLLIN, 0}};
    // The result does not matter: after an event, a signal or the timeout the loop looks at
    // everything again.
    poll(ready, m_watches->inotify >= 0 ? 2 : 1, static_cast<int>(left));
  }
}

std::size_t XServer::DrawCount() {
  // The round trip brings in the events the server sent before its answer, so drawings already
  // made are counted.
  XSync(m_display, False);
  DrainEvents();
  return m_watches->drawn.size();
}

bool XServer::WaitForDrawn(std::size_t since, const QRect& rect, int timeoutMs) {
  return WaitUntil(
      [&] {
        const std::vector<QRect>& drawn = m_watches->drawn;
        // since is a value from DrawCount(): after 3 drawings the search starts at index 3, the
        // fourth. The list only grows, so such an index stays valid.
        return std::any_of(drawn.begin() + static_cast<std::ptrdiff_t>(since), drawn.end(),
                           [&](const QRect& area) { return area.intersects(rect); });
      },
      timeoutMs);
}

std::optional<XServer::Window> XServer::WaitForWindow(
    pid_t pid, const std::function<bool(const Window&)>& match, int timeoutMs) {
  std::optional<Window> found;
  WaitUntil(
      [&] {
        for (const Window& window : Windows(pid))
          if (match(window)) found = window;
        return found.has_value();
      },
      timeoutMs);
  return found;
}

bool XServer::WaitForWindowGone(unsigned long id, int timeoutMs) {
  return WaitUntil([&] { return !Describe(id).has_value(); }, timeoutMs);
}

QImage XServer::Grab(const QRect& rect) {
  const QRect screen(0, 0, DisplayWidth(m_display, DefaultScreen(m_display)),
                     DisplayHeight(m_display, DefaultScreen(m_display)));
  // XGetImage() fails for an area reaching off the screen. A 20 pixel wide rectangle at x 1590 of
  // 1600 gives a picture 10 wide.
  const QRect part = rect.intersected(screen);
  if (part.isEmpty()) return {};
  XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), part.x(), part.y(),
                            static_cast<unsigned>(part.width()),
                            static_cast<unsigned>(part.height()), AllPlanes, ZPixmap);
  if (!image) return {};
  QImage shot(part.size(), QImage::Format_RGB32);
  for (int y = 0; y < part.height(); ++y)
    for (int x = 0; x < part.width(); ++x)
      shot.setPixel(x, y, static_cast<QRgb>(XGetPixel(image, x, y)) | 0xff000000u);
  XDestroyImage(image);
  return shot;
}

void XServer::Click(QPoint at, int count, unsigned button) {
  // The pointer moves first because the button events carry no position of their own.
  XTestFakeMotionEvent(m_display, DefaultScreen(m_display), at.x(), at.y(), CurrentTime);
  for (int i = 0; i < count; ++i) {
    XTestFakeButtonEvent(m_display, button, True, CurrentTime);
    XTestFakeButtonEvent(m_display, button, False, CurrentTime);
  }
  XSync(m_display, False);
}

void XServer::Move(unsigned long window, QPoint to) {
  XMoveWindow(m_display, window, to.x(), to.y());
  XSync(m_display, False);
}

void XServer::Focus(unsigned long window) {
  XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
  XSync(m_display, False);
}

unsigned XServer::KeycodeOf(unsigned long keysym) {
  return XKeysymToKeycode(m_display, keysym);
}

void XServer::Key(unsigned long keysym, const std::vector<unsigned long>& modifiers) {
  for (const unsigned long modifier : modifiers)
    XTestFakeKeyEvent(m_display, KeycodeOf(modifier), True, CurrentTime);
  XTestFakeKeyEvent(m_display, KeycodeOf(keysym), True, CurrentTime);
  XTestFakeKeyEvent(m_display, KeycodeOf(keysym), False, CurrentTime);
  // Released in reverse order, so that the modifier pressed first is held longest.
  for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier)
    XTestFakeKeyEvent(m_display, KeycodeOf(*modifier), False, CurrentTime);
  XSync(m_display, False);
}

void XServer::Type(const QString& text) {
  for (const QChar character : text) {
    // The keysym of a printable ASCII character is its code.
    const KeySym keysym = character.unicode();
    // A keysym's second level on its key needs Shift (capitals and most punctuation).
    const KeyCode code = XKeysymToKeycode(m_display, keysym);
    // Level 0 is what the key gives without Shift: for "A" that is "a", which differs, so Shift is
    // held; for "a" it is equal.
    const bool shifted = XkbKeycodeToKeysym(m_display, code, 0, 0) != keysym;
    Key(keysym, shifted ? std::vector<unsigned long>{XK_Shift_L} : std::vector<unsigned long>{});
  }
}
