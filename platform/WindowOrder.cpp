#include "WindowOrder.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

bool SetWindowTopmost(QWidget* window, bool topmost) {
  if (!window) return false;
  if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return false;
  QWidget* top = window->window();
  Qt::WindowFlags flags = top->windowFlags();
  flags.setFlag(Qt::WindowStaysOnTopHint, topmost);
  // QWidget::setWindowFlags would hide the window; the platform window takes the hint as it is.
  top->overrideWindowFlags(flags);
  if (QWindow* handle = top->windowHandle()) handle->setFlags(flags);
  return true;
}
