#pragma once
// An X server of the test's own showing a test pattern: a top-level window at kWindow whose
// every pixel at screen point (x, y) is PatternAt(x, y), with a real child window at kChild,
// and windows hover detection skips: an override-redirect one at kPopup (a menu), a tool-tip
// window, a shadow (by its class) and a minimised one at kSkipped.
// The background of each window is a pixmap the server paints itself, so the pattern stands
// once the windows are mapped.

#include <QImage>
#include <QRect>

#include <memory>

#include "XServer.h"

struct xcb_connection_t;

class PatternScreen {
 public:
  static constexpr QRect kWindow{50, 50, 400, 300};
  static constexpr QRect kChild{70, 70, 80, 40};
  static constexpr QRect kPopup{600, 100, 100, 100};
  static constexpr QRect kSkipped{800, 100, 100, 100};

  static QRgb PatternAt(int x, int y) { return qRgb(x & 0xff, y & 0xff, 0x40); }

  PatternScreen();
  ~PatternScreen();
  PatternScreen(const PatternScreen&) = delete;
  PatternScreen& operator=(const PatternScreen&) = delete;

  // Whether the server runs and the windows are shown; otherwise Failure() says why.
  bool Shown() const { return m_shown; }
  QString Failure() const { return m_server.Failure(); }
  std::string DisplayName() const { return m_server.DisplayName(); }
  XServer& Server() { return m_server; }
  // Publishes the stacking list a window manager keeps on the root (bottom first): the top
  // windows of the pattern window's place, the pattern window itself, and a window above it.
  // The window above, covering kAbove, is mapped but not listed before this call.
  static constexpr QRect kAbove{300, 250, 300, 200};
  void PublishStacking(bool aboveOnTop);

 private:
  void Show();
  unsigned CreateWindow(unsigned parent, const QRect& rect, const QRect& screenRect,
                        bool overrideRedirect);
  unsigned Atom(const char* name);
  void SetAtoms(unsigned window, const char* property, const char* value);

  XServer m_server;
  xcb_connection_t* m_connection = nullptr;
  bool m_shown = false;
  unsigned m_window = 0;
  unsigned m_above = 0;
};
