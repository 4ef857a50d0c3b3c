#include "ProcessStart.h"

#include <QThread>

void PrepareProcessBeforeThreads(ChromiumSandbox sandbox) {
  QThread::currentThread();
  PrepareWebEngine(sandbox);
}
