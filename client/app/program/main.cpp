// The client program: the crash handler first, then the Qt application, then the application
// object's start-up and its exit code.

#include <QApplication>

#include "CrashHandler.h"
#include "KivApp.h"
#include "WindowWatch.h"

#if __has_include("WebEngineSetup.h")
#include "WebEngineSetup.h"
#define PQ_HAS_WEBENGINE_SETUP 1
#endif

int main(int argc, char** argv) {
  CrashHandler::Install();
#ifdef PQ_HAS_WEBENGINE_SETUP
  PrepareWebEngine(ChromiumSandbox::WhenPossible);
#endif
  QApplication application(argc, argv);
  WindowWatch::InstallFromEnvironment();
  CKivApp app(DefaultStartupEnvironment());
  app.InitInstance();
  return app.ExitInstance();
}
