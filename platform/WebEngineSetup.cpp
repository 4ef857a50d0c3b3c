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
  // No window of the program draws with OpenGL: the X platform loads no OpenGL integration
  // (which would map the software OpenGL driver, tens of megabytes, at the start), and the
  // browser control's scene is drawn by the software scene graph, which needs none. A user's
  // own choice in the environment is kept.
  if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) qputenv("QT_XCB_GL_INTEGRATION", "none");
  if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
  // The browser control shares its rendering context with the program's windows.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}
