/*
 * Fills the start-up environment with the real process's folders, arguments and functions, leaving
 * runMainWindow for the program to set; a QCoreApplication must exist first, since the
 * executable's folder and the arguments come from it.
 */
#include "StartupEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QStorageInfo>

#include <cstdio>
#include <cstring>

#include "AppGlobals.h"
#include "WindowWatch.h"

void ShowStartupMessage(const QString& text) {
  QMessageBox box(QMessageBox::Warning, g_strTitleName, text, QMessageBox::Ok);
  if (WindowWatch::Active()) {
    // A run without a person: the box is recorded and not waited for.
    box.show();
    WindowWatch::Capture(&box);
    std::fprintf(stderr, "%s\n", qUtf8Printable(text));
    return;
  }
  box.exec();
}

std::optional<std::uint64_t> MeasureFreeBytes(const QString& path) {
  const QStorageInfo storage(path);
  // A negative count would turn into a huge free space in the unsigned result, so it counts as not
  // measured.
  if (!storage.isValid() || !storage.isReady() || storage.bytesAvailable() < 0) return std::nullopt;
  return static_cast<std::uint64_t>(storage.bytesAvailable());
}

StartupEnvironment DefaultStartupEnvironment(int argc, char** argv) {
  StartupEnvironment environment;
  environment.executableFolder = QCoreApplication::applicationDirPath();
  environment.currentFolder = QDir::currentPath();
  environment.arguments = QCoreApplication::arguments().mid(1);
  // The kernel shows the strings argv points at, where they lie: they are overwritten there.
  environment.blankArgument = [argc, argv](int index) {
    // The arguments list leaves out the program, so index 0 is argv[1]. The string's length is
    // kept: "abc" becomes three zero bytes before its own terminator.
    if (index >= 0 && index + 1 < argc)
      std::memset(argv[index + 1], 0, std::strlen(argv[index + 1]));
  };
  environment.showMessage = ShowStartupMessage;
  environment.launch = DetachedLauncher();
  environment.freeBytes = MeasureFreeBytes;
  environment.runLogin = RunLoginWindow;
  return environment;
}
