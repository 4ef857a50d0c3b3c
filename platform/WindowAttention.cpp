/*
 * Sends attention calls to the registered backend or else to a Qt one, which is built on the first
 * call of Current and kept until the process ends.
 */
#include "WindowAttention.h"

#include <QApplication>

namespace {

WindowAttention* g_registered = nullptr;

}  // namespace

WindowAttention& WindowAttention::Current() {
  static QtWindowAttention qt;
  return g_registered ? *g_registered : qt;
}

void WindowAttention::Register(WindowAttention* backend) {
  g_registered = backend;
}

void QtWindowAttention::Alert(QWidget* window) {
  if (window) QApplication::alert(window);
}

void QtWindowAttention::Stop(QWidget* /*window*/) {}
