/*
 * Starts a program, collects what it prints and returns that with its exit code. The run lasts
 * until the program ends or prints an awaited line, after which it is killed. Everything happens
 * in the calling thread, which blocks meanwhile.
 */
#include "ProgramRun.h"

#include <QFile>
#include <QProcess>

QString BuildPath(const QString& relative) {
  return qEnvironmentVariable("PQ_TEST_BINARY_DIR") + u'/' + relative;
}

ProgramRun RunProgram(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment, const QString& folder,
                      const QString& untilLine) {
  QProcess process;
  process.setProcessEnvironment(environment);
  if (!folder.isEmpty()) process.setWorkingDirectory(folder);
  process.start(program, arguments);
  ProgramRun run;
  if (untilLine.isEmpty()) {
    run.finished = process.waitForFinished(180000);
  } else {
    // The three minutes apply to each wait for output, not to the whole run. Only complete lines
    // are taken; a partial one stays buffered.
    while (!run.finished && process.waitForReadyRead(180000)) {
      while (process.canReadLine()) {
        const QString line = QString::fromUtf8(process.readLine());
        run.out += line;
        if (run.finished || !line.startsWith(untilLine)) continue;
        run.finished = true;
        // The /proc entries vanish with the process, so they are read before the kill below.
        QFile maps(QStringLiteral("/proc/%1/maps").arg(process.processId()));
        if (maps.open(QIODevice::ReadOnly)) run.maps = maps.readAll();
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(process.processId()));
        if (commandLine.open(QIODevice::ReadOnly)) run.commandLine = commandLine.readAll();
      }
    }
  }
  if (!run.finished || !untilLine.isEmpty()) process.kill();
  // Reaps the program, killed or not, so that the exit code and the remaining output are there to
  // read.
  process.waitForFinished();
  run.exitCode = process.exitCode();
  run.out += QString::fromUtf8(process.readAllStandardOutput());
  run.err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

QProcessEnvironment HeadlessClientEnvironment(const QString& home) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("DISPLAY");
  environment.remove("WAYLAND_DISPLAY");
  environment.remove("PELQUARDO_DEBUG_KEY");
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  environment.insert("PELQUARDO_HOME", home);
  return environment;
}
