#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "AppPaths.h"
#include "CrashHandler.h"

namespace {

// Kept out of the sanitizers' reach, so that the store reaches the processor and faults.
__attribute__((no_sanitize("address", "undefined"))) void WriteThroughNull() {
  int* volatile pointer = nullptr;
  *pointer = 1;
}

// Recurses until the stack runs out: the handler then needs its alternate stack.
volatile bool g_recurse = true;
__attribute__((no_sanitize("address", "undefined"), noinline)) int Recurse(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  return g_recurse ? Recurse(depth + 1) + frame[0] : 0;
}
void OverflowTheStack() {
  Recurse(0);
}

void AbortNow() {
  std::abort();
}
void RaiseBusError() {
  raise(SIGBUS);
}

struct CrashCase {
  const char* test;
  const char* name;
  void (*crash)();
  int signal;
};

class CrashHandlerTest : public ::testing::TestWithParam<CrashCase> {};

}  // namespace

// The child installs the handler after the sanitizer runtime has set up its own, so ours
// replaces it, and then crashes; the parent looks at how it ended and at the dump.
TEST_P(CrashHandlerTest, WritesOneDumpAndEndsByTheSignal) {
  const CrashCase& c = GetParam();
  QTemporaryDir data;
  ASSERT_TRUE(data.isValid());
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    AppPaths::SetDataFolder(data.path());
    if (!CrashHandler::Install()) _exit(3);
    c.crash();
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), c.signal);

  const QStringList dumps = QDir(data.path()).entryList({"error_*.dmp"}, QDir::Files);
  ASSERT_EQ(dumps.size(), 1);
  EXPECT_TRUE(QRegularExpression("^error_\\d+\\.dmp$").match(dumps.front()).hasMatch());
  QFile dump(data.filePath(dumps.front()));
  ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(dump.readAll()).split('\n', Qt::SkipEmptyParts);
  ASSERT_GE(lines.size(), 3);
  EXPECT_EQ(lines[0], QStringLiteral("signal %1 (%2)").arg(c.signal).arg(c.name));
  EXPECT_TRUE(QRegularExpression("^thread \\d+$").match(lines[1]).hasMatch())
      << lines[1].toStdString();
  // backtrace_symbols_fd lines end with the address in brackets.
  EXPECT_TRUE(QRegularExpression("\\[0x[0-9a-f]+\\]$").match(lines[2]).hasMatch())
      << lines[2].toStdString();
}

// After the dump the crash reporter starts in the dump folder with the dump's file name; an
// absent reporter is skipped and the process still ends by its signal. The reporter (a shell
// script) writes what it was given into a pipe that the crashing child leaves it as fd 9; the
// pipe's end tells the parent that every writer is gone.
TEST(CrashReporterTest, StartsTheReporterWithTheDumpsNameOrSkipsAnAbsentOne) {
  for (const bool present : {true, false}) {
    SCOPED_TRACE(present);
    QTemporaryDir data;
    QTemporaryDir programs;
    ASSERT_TRUE(data.isValid() && programs.isValid());
    const QString reporter = programs.filePath("Crelvant");
    if (present) {
      QFile script(reporter);
      ASSERT_TRUE(script.open(QIODevice::WriteOnly));
      script.write("#!/bin/sh\necho \"$# $1 $(pwd -P)\" >&9\n");
      script.close();
      ASSERT_TRUE(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
    }
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeEnds[0]);
      if (dup2(pipeEnds[1], 9) != 9) _exit(5);
      const rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      AppPaths::SetDataFolder(data.path());
      if (!CrashHandler::Install() || !CrashHandler::SetReporter(reporter)) _exit(3);
      WriteThroughNull();
      _exit(4);
    }
    close(pipeEnds[1]);
    QByteArray said;
    char buffer[512];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
      if (got < 0) {
        ASSERT_EQ(errno, EINTR);
        continue;
      }
      said.append(buffer, got);
    }
    close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    const QStringList dumps = QDir(data.path()).entryList({"error_*.dmp"}, QDir::Files);
    ASSERT_EQ(dumps.size(), 1);
    if (present) {
      EXPECT_EQ(QString::fromUtf8(said).trimmed(),
                QStringLiteral("1 %1 %2").arg(dumps.front(), QDir(data.path()).canonicalPath()));
    } else {
      EXPECT_TRUE(said.isEmpty()) << said.toStdString();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, CrashHandlerTest,
    ::testing::Values(CrashCase{"NullPointer", "SIGSEGV", WriteThroughNull, SIGSEGV},
                      CrashCase{"StackOverflow", "SIGSEGV", OverflowTheStack, SIGSEGV},
                      CrashCase{"Abort", "SIGABRT", AbortNow, SIGABRT},
                      CrashCase{"RaisedBusError", "SIGBUS", RaiseBusError, SIGBUS}),
    [](const auto& info) { return std::string(info.param.test); });
