#pragma once
// The installer's worker thread base and the reports its workers post to the wizard.
//
// A worker runs Run once on its own thread. With the auto-delete flag it deletes itself when
// Run returns (the wizard's way: no one waits for it); without it the creator waits with Wait
// and deletes it. A worker never touches a window: it posts WorkerReport events to the window
// it was given, which the window handles on the user-interface thread.

#include <QEvent>
#include <QString>

#include <thread>

class QObject;

class CInstallerThread {
 public:
  virtual ~CInstallerThread();
  CInstallerThread() = default;
  CInstallerThread(const CInstallerThread&) = delete;
  CInstallerThread& operator=(const CInstallerThread&) = delete;

  // Starts the thread; with the auto-delete flag the object belongs to the thread from here on.
  void Start();
  // Waits for a thread started without the auto-delete flag.
  void Wait();
  static void ThreadProc(CInstallerThread* thread);

  bool m_bAutoDelete = false;

 protected:
  virtual void Run() = 0;

 private:
  std::thread m_thread;
};

// A report of a worker: message 1025 (install) or 1026 (removal); wparam 0 a status text, 1 a
// percentage, 2 the result (value 1 success, 0 failure, with its text).
class WorkerReport : public QEvent {
 public:
  static constexpr int kInstallMessage = 1025;
  static constexpr int kUninstallMessage = 1026;
  enum Kind { Status = 0, Percent = 1, Result = 2 };

  WorkerReport(int message, Kind kind, int value, const QString& text);
  static QEvent::Type EventType();

  int message;
  Kind kind;
  int value;
  QString text;
};

// Posts a report to the window (nothing when it is null).
void PostReport(QObject* window, int message, WorkerReport::Kind kind, int value,
                const QString& text = QString());
