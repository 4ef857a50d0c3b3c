#pragma once
// What start-up takes from outside the process: its folders and arguments, and the functions
// that show a message, start a program, measure free space and run the two windows. Tests
// replace the functions.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

#include "LoginRun.h"
#include "UpdaterHandOver.h"

struct StartupEnvironment {
  QString executableFolder;  // the folder of the program file
  QString currentFolder;     // the current folder
  QStringList arguments;     // the command line without the program itself
  // Blanks argument index (of arguments) in the process's own memory, so that the process list
  // (/proc/PID/cmdline) shows none of it; nothing when the arguments are not the process's.
  std::function<void(int index)> blankArgument;
  QString procRoot = QStringLiteral("/proc");

  // Shows a start-up message (an OK box titled with the program title) and waits for it.
  std::function<void(const QString& text)> showMessage;
  ProgramLauncher launch;
  // Free bytes for the user on the file system of a path; nothing when it cannot be measured.
  std::function<std::optional<std::uint64_t>(const QString& path)> freeBytes;
  std::function<LoginOutcome(const LoginStart& start)> runLogin;
  // Runs the main window of the signed-in account until it ends. The main window lies above
  // start-up, so the program sets it.
  std::function<void()> runMainWindow;
};

// The real process: the executable's folder, the current folder, QCoreApplication's arguments,
// the blanking of argv's strings (argc and argv as the QApplication left them), a QMessageBox,
// detached processes, QStorageInfo and the login window (the program adds the main window).
StartupEnvironment DefaultStartupEnvironment(int argc, char** argv);

// The message box of start-up: no skin is loaded yet, so it is the platform's own.
void ShowStartupMessage(const QString& text);
// QStorageInfo's bytes available to the user, or nothing when the volume is not ready.
std::optional<std::uint64_t> MeasureFreeBytes(const QString& path);
