/*
 * Answers pointer and window queries through Qt; a widget is first raised to its top-level window,
 * and no widget or a non-CWnd window gives an empty handle.
 */
#include "QtDesktopProbe.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

#include "Wnd.h"

namespace {

HWND HandleOf(QWidget* widget) {
  const auto* window = dynamic_cast<CWnd*>(widget ? widget->window() : nullptr);
  return window ? window->GetSafeHwnd() : HWND{};
}

}  // namespace

QPoint QtDesktopProbe::CursorPos() {
  return QCursor::pos();
}

HWND QtDesktopProbe::ForegroundWindow() {
  return HandleOf(QApplication::activeWindow());
}

HWND QtDesktopProbe::WindowAt(const QPoint& global) {
  return HandleOf(QApplication::topLevelAt(global));
}
