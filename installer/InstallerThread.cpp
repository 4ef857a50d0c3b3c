/*
 * Runs a worker's Run on its own thread and carries its reports to a window as posted Qt events.
 */
#include "InstallerThread.h"

#include <QCoreApplication>

CInstallerThread::~CInstallerThread() {
  if (m_thread.joinable()) {
    // Destroying a std::thread that is still joinable would end the program.
    m_thread.join();
  }
}

void CInstallerThread::Start() {
  const bool detach = m_bAutoDelete;  // read before the thread may delete the object
  // The thread starts from a local variable because an auto-deleting object may be gone before the
  // next line, so no member may be touched after this.
  std::thread thread(&CInstallerThread::ThreadProc, this);
  if (detach) {
    thread.detach();
  } else {
    m_thread = std::move(thread);
  }
}

void CInstallerThread::Wait() {
  if (m_thread.joinable()) {
    m_thread.join();
  }
}

void CInstallerThread::ThreadProc(CInstallerThread* thread) {
  if (thread == nullptr) {
    return;
  }
  thread->Run();
  if (thread->m_bAutoDelete) {
    delete thread;
  }
}

WorkerReport::WorkerReport(int message_, Kind kind_, int value_, const QString& text_)
    : QEvent(EventType()), message(message_), kind(kind_), value(value_), text(text_) {}

QEvent::Type WorkerReport::EventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

void PostReport(QObject* window, int message, WorkerReport::Kind kind, int value,
                const QString& text) {
  if (window != nullptr) {
    // The event queue takes ownership of the report and deletes it after delivery.
    QCoreApplication::postEvent(window, new WorkerReport(message, kind, value, text));
  }
}
