/*
 * Claims Qt's main thread first, then prepares browser and session bus.
 */
#include "ProcessStart.h"

#include <QThread>

#include "SessionBus.h"

void PrepareProcessBeforeThreads(ChromiumSandbox sandbox) {
  QThread::currentThread();
  PrepareWebEngine(sandbox);
  PrepareSessionBus();
}
