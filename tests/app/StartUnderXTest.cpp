// The whole program started again and again on a real X server (Xvfb on a free display),
// with a session bus of its own and without any: every start shows its login window, and once
// the program is killed nothing it started stays behind. Without a bus address the bus library
// would fork its X11 launcher from Qt's bus thread; such a child could wait forever before
// exec, holding up the start and outliving the program.
//
// A bus launcher that never answers stands first on the program's path: a start that has the
// bus library launch one then hangs every time, as it does at random when the forked child
// never reaches exec.
//
// Each way of starting runs kStartsPerKind times in a test pass; PQ_START_RUNS=<n> runs n of
// each by hand (50 for a long pass).

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "ReadyHelper.h"
#include "TestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStartsPerKind = 4;
// A start that has not drawn its login window by then hangs; a sound start takes about a
// second on a loaded machine.
constexpr auto kLoginWindowDeadline = std::chrono::seconds(20);

std::string BuildPath(const char* relative) {
  return qEnvironmentVariable("PQ_TEST_BINARY_DIR").toStdString() + '/' + relative;
}

int StartsPerKind() {
  bool ok = false;
  const int runs = qEnvironmentVariableIntValue("PQ_START_RUNS", &ok);
  return ok && runs > 0 ? runs : kStartsPerKind;
}

// What one start left: whether its login window was drawn, how long that took, its output,
// and the processes of its session that were still there once it had been killed.
struct StartResult {
  bool painted = false;
  double seconds = 0;
  std::string output;
  std::vector<pid_t> leftBehind;
};

StartResult StartOnce(const std::vector<std::string>& environment) {
  StartResult result;
  QTemporaryDir home;
  std::vector<std::string> entries = environment;
  entries.push_back("PELQUARDO_HOME=" + home.path().toStdString());
  Pipe out;
  const Clock::time_point started = Clock::now();
  const pid_t pid =
      SpawnChild({BuildPath("Pelquardo/Pelquardo")}, out.write, out.write, 0, &entries, true);
  out.CloseWrite();
  if (pid <= 0) return result;
  result.painted =
      ReadUntil(out.read, started + kLoginWindowDeadline, result.output,
                [](const std::string& text) { return HasLineStarting(text, "painted CLoginDlg"); });
  result.seconds = std::chrono::duration<double>(Clock::now() - started).count();
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  // What the program forked and left runs on in its session; it is ended here, so that a
  // failing start leaves nothing behind either.
  result.leftBehind = SessionProcesses(pid);
  for (const pid_t left : result.leftBehind)
    kill(left, SIGKILL);
  return result;
}

TEST(StartUnderX, EveryStartShowsTheLoginWindowAndLeavesNothingBehind) {
  ReadyHelper server(
      {"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
  ASSERT_FALSE(server.Line().empty()) << "Xvfb did not start (tools/install-deps.sh installs it)";
  QTemporaryDir busFolder, runtimeFolder;
  ASSERT_TRUE(QDir().mkpath(runtimeFolder.path()));
  const std::string busSocket = busFolder.filePath(QStringLiteral("bus")).toStdString();
  ReadyHelper bus({"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile",
                   "--print-address=1", "--address=unix:path=" + busSocket});
  ASSERT_FALSE(bus.Line().empty()) << "dbus-daemon did not start";

  QTemporaryDir launcherFolder;
  const QString launcher = launcherFolder.filePath(QStringLiteral("dbus-launch"));
  ASSERT_TRUE(WriteFileBytes(launcher, "#!/bin/sh\nexec sleep 600\n"));
  ASSERT_TRUE(QFile::setPermissions(launcher, QFile::ReadOwner | QFile::ExeOwner));
  const std::vector<std::string> display = {
      "DISPLAY=:" + server.Line(), "QT_QPA_PLATFORM=xcb", "PELQUARDO_REPORT_PAINT=1",
      "PATH=" + launcherFolder.path().toStdString() + ':' + qgetenv("PATH").toStdString()};
  auto with = [&](std::vector<std::string> entries) {
    entries.insert(entries.end(), display.begin(), display.end());
    return EnvironmentWithout(
        {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "DBUS_SESSION_BUS_ADDRESS=",
         "XDG_RUNTIME_DIR=", "PELQUARDO_", "PATH="},
        entries);
  };
  const struct {
    const char* kind;
    std::vector<std::string> environment;
  } kinds[] = {
      {"with a session bus", with({"DBUS_SESSION_BUS_ADDRESS=" + bus.Line()})},
      {"without a bus, an empty runtime folder",
       with({"XDG_RUNTIME_DIR=" + runtimeFolder.path().toStdString()})},
      {"without a bus or a runtime folder", with({})},
  };
  const int starts = StartsPerKind();
  for (const auto& kind : kinds) {
    double slowest = 0;
    for (int i = 0; i < starts; ++i) {
      const StartResult start = StartOnce(kind.environment);
      EXPECT_TRUE(start.painted) << kind.kind << ", start " << i << ":\n" << start.output;
      EXPECT_TRUE(start.leftBehind.empty()) << kind.kind << ", start " << i << ": "
                                            << start.leftBehind.size() << " processes left behind";
      slowest = std::max(slowest, start.seconds);
    }
    std::printf("%s: %d starts, the slowest drew its login window after %.2f s\n", kind.kind,
                starts, slowest);
  }
}

}  // namespace
