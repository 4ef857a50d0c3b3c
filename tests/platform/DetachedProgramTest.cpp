// Programs started beside this one hold none of its descriptors but the standard three, also
// those not marked close-on-exec (as the browser module's connections to its helpers are not).

#include <gtest/gtest.h>

#include <QFileInfo>

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "ChildProcess.h"
#include "DetachedProgram.h"
#include "TestSupport.h"

namespace {

// The program a process runs, once it has reached exec.
QString ProgramOf(qint64 pid) {
  return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
}

TEST(DetachedProgram, AStartedProgramHoldsOnlyTheStandardDescriptors) {
  int inherited[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, inherited), 0);  // no close-on-exec
  const QString sleeper = QFileInfo(QStringLiteral("/bin/sleep")).canonicalFilePath();
  qint64 pid = 0;
  ASSERT_TRUE(StartDetachedProgram(sleeper, {QStringLiteral("30")}, &pid));
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(WaitUntil([&] { return ProgramOf(pid) == sleeper; }));
  const std::vector<int> descriptors = SettledDescriptors(static_cast<pid_t>(pid));
  kill(static_cast<pid_t>(pid), SIGKILL);
  close(inherited[0]);
  close(inherited[1]);
  EXPECT_EQ(descriptors, (std::vector<int>{0, 1, 2}));
}

TEST(DetachedProgram, AMissingProgramIsNotStarted) {
  qint64 pid = 0;
  EXPECT_FALSE(StartDetachedProgram(QStringLiteral("/nonexistent/program"), {}, &pid));
}

}  // namespace
