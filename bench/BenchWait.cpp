/*
 * Holds a benchmark at a condition while its events run, testing the condition before the
 * deadline, so one met late still counts.
 */
#include "BenchWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  QTimer wake;
  wake.start(50);
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}
