#include "BenchSignIn.h"

#include <QElapsedTimer>

#include <cstdio>

#include "BenchMeasures.h"
#include "ConnectionValues.h"
#include "Md5.h"
#include "MessageRoutes.h"
#include "PostQueue.h"
#include "RecvThread.h"
#include "SchemaUpgrade.h"
#include "SendQueue.h"
#include "SessionPaths.h"
#include "SignInValues.h"
#include "Sqlite.h"
#include "UserFolders.h"
#include "WndMessageThread.h"

namespace BenchSignIn {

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
  Md5HexUtf8(QStringLiteral("bench1234"), digest);
  SignInValues::SetEnteredAccount(account);
  SignInValues::SetSignInAccount(account);
  double elapsed = -1;
  {
    CRecvThread thread;
    thread.SetAccount(account);
    thread.SetPassword(digest);
    thread.SetWindow(window.GetSafeHwnd());
    ConnectionState = 1;
    QElapsedTimer timer;
    timer.start();
    thread.Start();
    if (window.WaitFor([&] { return window.SignedIn() && steps.done(); }, steps.timeoutMs))
      elapsed = BenchMeasures::Ms(timer);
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
