#pragma once
// An X server of the test's own showing a test pattern: a top-level window at kWindow whose
// every pixel at screen point (x, y) is PatternAt(x, y), with a real child window at kChild,
// and an override-redirect window at kPopup (a menu or tool tip, which hover detection skips).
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

 private:
  void Show();
  unsigned CreateWindow(unsigned parent, const QRect& rect, const QRect& screenRect,
                        bool overrideRedirect);

  XServer m_server;
  xcb_connection_t* m_connection = nullptr;
  bool m_shown = false;
};
