/*
 * Compares the calling thread with the application object's and sends failed checks to a handler
 * held in an atomic, so it can be swapped while other threads report.
 */
#include "UiThread.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

void AbortOnWrongThread(const char* file, int line, const char* function) {
  std::fprintf(stderr, "%s:%d: %s called off the UI thread\n", file, line, function);
  std::abort();
}

std::atomic<UiThread::FailureHandler> g_handler{&AbortOnWrongThread};

}  // namespace

namespace UiThread {

bool IsCurrent() {
  const QCoreApplication* application = QCoreApplication::instance();
  return application == nullptr || QThread::currentThread() == application->thread();
}

FailureHandler SetFailureHandler(FailureHandler handler) {
  // Null is replaced before it is stored, so ReportWrongThread can call the handler without a
  // check.
  return g_handler.exchange(handler ? handler : &AbortOnWrongThread);
}

void ReportWrongThread(const char* file, int line, const char* function) {
  g_handler.load()(file, line, function);
}

}  // namespace UiThread
