#pragma once
// A built program of the tree run to its end, or to a line it prints, by a test.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct ProgramRun {
  bool finished = false;
  int exitCode = -1;
  QString out;
  QString err;
  QByteArray maps;         // the program's mapped files when it printed untilLine
  QByteArray commandLine;  // its /proc/PID/cmdline then
};

// Runs a built program to its end with this environment (no display: the offscreen platform).
// With untilLine, the program is stopped once it has printed a line that starts with it (its
// mapped files read first), and finished tells whether that line came.
ProgramRun RunProgram(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment, const QString& folder = {},
                      const QString& untilLine = {});

// The test's environment for the client without a display, with its data folder in home.
QProcessEnvironment HeadlessClientEnvironment(const QString& home);

// A path below the build folder.
QString BuildPath(const QString& relative);
