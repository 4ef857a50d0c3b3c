#include "WebEngineSetup.h"

#include <QByteArray>
#include <QCoreApplication>

#include <unistd.h>

void PrepareWebEngine(ChromiumSandbox sandbox) {
  if (sandbox == ChromiumSandbox::Off || geteuid() == 0)
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  if (!flags.contains("--disable-gpu")) {
    if (!flags.isEmpty()) flags += ' ';
    flags += "--disable-gpu";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
  }
  // The browser control shares its rendering context with the program's windows.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}
