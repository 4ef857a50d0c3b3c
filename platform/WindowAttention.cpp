#include "WindowAttention.h"

#include <QApplication>
#include <QWidget>

#include <atomic>

namespace {

std::atomic<WindowAttention*> g_registered{nullptr};

}  // namespace

void WindowAttention::Alert(QWidget* window) {
  if (!window || window->isActiveWindow()) return;
  QApplication::alert(window);
}

WindowAttention& WindowAttention::Current() {
  static WindowAttention desktop;
  WindowAttention* registered = g_registered.load();
  return registered ? *registered : desktop;
}

void WindowAttention::Register(WindowAttention* attention) {
  g_registered.store(attention);
}
