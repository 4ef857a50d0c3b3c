#include "BenchSignIn.h"

#include <QElapsedTimer>

#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "BenchMeasures.h"
#include "Clock.h"
#include "ConnectionValues.h"
#include "Md5.h"
#include "MessageRoutes.h"
#include "PostQueue.h"
#include "RecvThread.h"
#include "SchemaUpgrade.h"
#include "SendQueue.h"
#include "SessionPaths.h"
#include "LoginSession.h"
#include "SignInValues.h"
#include "Sqlite.h"
#include "UserFolders.h"
#include "WndMessageThread.h"

namespace BenchSignIn {

namespace {

// The receive thread of a timed sign-in, which notes its own thread id.
class NotedRecvThread : public CRecvThread {
 public:
  pid_t ThreadId() const { return m_threadId; }

 protected:
  void Run() override {
    m_threadId = gettid();
    CRecvThread::Run();
  }

 private:
  std::atomic<pid_t> m_threadId{0};
};

// The milliseconds of processor time of another thread of this process, by its thread id (the
// kernel's per-thread scheduler clock, as pthread_getcpuclockid makes it); -1 when it cannot be
// read.
double OtherThreadCpuMs(pid_t threadId) {
  timespec time{};
  const auto clock = static_cast<clockid_t>((~static_cast<unsigned>(threadId) << 3) | 6);
  if (clock_gettime(clock, &time) != 0) return -1;
  return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_nsec) / 1e6;
}

// The processor time of every thread of the process, ended ones included, in nanoseconds.
std::int64_t ProcessCpuNs() {
  timespec time{};
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time) != 0) return 0;
  return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

}  // namespace

QString Account(int n) {
  return QStringLiteral("user%1@bench.pelquardo").arg(n, 5, 10, QLatin1Char('0'));
}

double TimedSignIn(const QString& account, const SignInSteps& steps) {
  LoginKey = 0;
  OwnUserId = 0;
  ConnectionState = 0;
  SendQueue.Clear();
  RecvQueue.Clear();
  SessionPaths::SetAccount(account);
  if (!UserFolders::Setup() ||
      !UpgradeDatabases(UserFolders::MainDbPath(), UserFolders::UserDbPath())) {
    std::fprintf(stderr, "the user folder of %s could not be laid out\n", qPrintable(account));
    return -1;
  }
  BenchWindow window(steps.handler, steps.signedIn);
  CWndMessageThread poster;
  SetMainWindowHandle(window.GetSafeHwnd());
  MainWindowRoutes().ServeWindow(window.GetSafeHwnd());
  poster.Start();
  QString digest;
  Md5HexUtf8(steps.password, digest);
  SignInValues::SetEnteredAccount(account);
  SignInValues::SetSignInAccount(account);
  // As the login window does: the account's database keys are derived on a worker meanwhile.
  LoginSession::PrepareAccountKeys(account);
  double elapsed = -1;
  {
    NotedRecvThread thread;
    thread.SetAccount(account);
    thread.SetPassword(digest);
    thread.SetWindow(window.GetSafeHwnd());
    ConnectionState = 1;
    const std::int64_t processBefore = ProcessCpuNs();
    const std::int64_t uiBefore = ThreadCpuNs();
    QElapsedTimer timer;
    timer.start();
    thread.Start();
    if (window.WaitFor([&] { return window.SignedIn() && steps.done(); }, steps.timeoutMs))
      elapsed = BenchMeasures::Ms(timer);
    if (steps.threadTimes != nullptr) {
      steps.threadTimes->uiMs = static_cast<double>(ThreadCpuNs() - uiBefore) / 1e6;
      steps.threadTimes->receiveMs = OtherThreadCpuMs(thread.ThreadId());
      steps.threadTimes->othersMs =
          static_cast<double>(ProcessCpuNs() - processBefore) / 1e6 - steps.threadTimes->uiMs -
          steps.threadTimes->receiveMs;
    }
    if (steps.receivedBytes != nullptr) *steps.receivedBytes = thread.ReceivedBytes();
    if (steps.close) steps.close();
  }
  poster.StopAndWait();
  if (MessageRoutes::OfWindow(window.GetSafeHwnd()) == &MainWindowRoutes())
    MainWindowRoutes().ServeWindow(HWND{});
  SetMainWindowHandle(HWND{});
  PostQueueClear();
  CSqlite::CloseSharedHandles();
  CSqlite::SetSharedDatabasePaths({}, {});
  return elapsed;
}

}  // namespace BenchSignIn
