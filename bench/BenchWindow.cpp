#include "BenchWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <utility>

#include "ConnectionMessages.h"

BenchWindow::BenchWindow(Handler handler, std::function<void()> signedIn)
    : m_handler(std::move(handler)), m_onSignedIn(std::move(signedIn)) {}

bool BenchWindow::WaitFor(const std::function<bool()>& done, int timeoutMs) const {
  // The thread sleeps until an event comes (processEvents with a time limit would not: it drops
  // WaitForMoreEvents and the loop would spin, taking a core from the threads it waits for);
  // the timer wakes it to look at the time.
  QTimer wake;
  wake.start(50);
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (m_failed || timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

LRESULT BenchWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgSignInSucceeded) {
    m_signedIn = true;
    m_onSignedIn();
    return 0;
  }
  if (message == kMsgSignInFailed) {
    m_failed = true;
    const auto text = kMsgSignInFailed.Take(lParam);
    std::fprintf(stderr, "the sign-in failed (%u): %s\n", static_cast<unsigned>(wParam),
                 text ? qPrintable(*text) : "");
    return 0;
  }
  if (m_handler(message, wParam, lParam)) return 0;
  return CWnd::WindowProc(message, wParam, lParam);
}
