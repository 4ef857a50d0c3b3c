// The client program: the crash handler first, then the Qt application, then the application
// object's start-up and its exit code. The program also runs the main window after sign-in,
// with the contact model it owns, the contact panes over it and the stand-ins of the
// subsystems not built yet.

#include <QApplication>

#include "ContactModel.h"
#include "ContactModelForMainWindow.h"
#include "ContactPanesForMainWindow.h"
#include "ContactViewWindowsForMainWindow.h"
#include "CrashHandler.h"
#include "GroupWindows.h"
#include "KivApp.h"
#include "KivDlg.h"
#include "RecordingStandIns.h"
#include "SearchSourceForMainWindow.h"
#include "SuperAdminWindows.h"
#include "WindowWatch.h"

#if __has_include("WebEngineSetup.h")
#include "WebEngineSetup.h"
#define PQ_HAS_WEBENGINE_SETUP 1
#endif

namespace {

// The signed-in period: the contact model lives as long as the main window runs.
void RunMainWindow() {
  RecordingStandIns standIns;
  CContactModel contactModel;
  ContactModelForMainWindow contactCalls(contactModel);
  ContactModelCalls::Register(&contactCalls);
  ContactPanesForMainWindow contactPanes(contactModel);
  ContactPaneCalls::Register(&contactPanes);
  SearchSourceForMainWindow searchSource(contactModel, contactPanes);
  SearchSourceCalls::Register(&searchSource);
  ContactViewWindowsForMainWindow contactViews(contactModel.Store(), contactPanes);
  ContactViewWindowCalls::Register(&contactViews);
  GroupWindows groupWindows;
  groupWindows.Register();
  SuperAdminWindows adminWindows(contactModel.Store(), contactPanes);
  GroupAdminWindowCalls::Register(&adminWindows);
  {
    CKivDlg window;
    window.DoModal();
  }
  SearchSourceCalls::Register(nullptr);
  ContactViewWindowCalls::Register(nullptr);
  GroupAdminWindowCalls::Register(nullptr);
  ContactPaneCalls::Register(nullptr);
  ContactModelCalls::Register(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  CrashHandler::Install();
#ifdef PQ_HAS_WEBENGINE_SETUP
  PrepareWebEngine(ChromiumSandbox::WhenPossible);
#endif
  QApplication application(argc, argv);
  WindowWatch::InstallFromEnvironment();
  StartupEnvironment environment = DefaultStartupEnvironment();
  environment.runMainWindow = RunMainWindow;
  CKivApp app(std::move(environment));
  app.InitInstance();
  return app.ExitInstance();
}
