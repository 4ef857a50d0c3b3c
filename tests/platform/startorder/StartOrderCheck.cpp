// The program's first lines, checked in a process of their own (the test executables make their
// application object before any test runs): after PrepareProcessBeforeThreads, a worker that
// uses Qt before the application object exists, as the saved sign-ins' key worker does when it
// reads its file's header, leaves Qt's main thread where the application object is then made.
// Without it, Qt takes the worker for its main thread and the application's windows are never
// drawn. Exit code 0 when the application object is on Qt's main thread.

#include <QApplication>
#include <QFile>
#include <QThread>

#include <cstdio>
#include <latch>
#include <thread>

#include "ProcessStart.h"

int main(int argc, char** argv) {
  PrepareProcessBeforeThreads(ChromiumSandbox::Off);
  // The worker has used Qt, and still runs while the application object is made (as the key's
  // worker derives the key meanwhile).
  std::latch used(1), made(1);
  std::jthread reader([&used, &made, path = QString::fromLocal8Bit(argv[0])] {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) file.read(16);
    used.count_down();
    made.wait();
  });
  used.wait();
  const bool onMainThread = [&] {
    QApplication application(argc, argv);
    return application.thread() == QThread::currentThread();
  }();
  made.count_down();
  if (!onMainThread) std::fprintf(stderr, "the application object is not on Qt's main thread\n");
  return onMainThread ? 0 : 1;
}
