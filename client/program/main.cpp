// The client program: the allocator's pools, Qt's main thread, the environment, the database
// engine's options and the crash handler first, before any thread starts, then the Qt
// application, then the application object's start-up and its exit code. The program also runs
// the main window after sign-in, with the contact model it owns, the contact panes over it, the
// incoming events and message box and the conversation windows over those, the history reader
// behind their history pages, the message manager, and the stand-ins of the subsystems not
// built yet, which it names in the log.

#include <QApplication>

#include <thread>

#include "AllocatorArenas.h"
#include "CaretRest.h"
#include "CrashHandler.h"
#include "EngineStart.h"
#include "FontConfigReader.h"
#include "KivApp.h"
#include "KivDlg.h"
#include "Log.h"
#include "ModuleEventSoundPlayer.h"
#include "ProcessStart.h"
#include "ProgramServices.h"
#include "SavedLogins.h"
#include "SignedInPeriod.h"
#include "WakeReport.h"
#include "WindowWatch.h"

namespace {

// The signed-in period: the contact model, the incoming events and the conversation windows
// live as long as the main window runs.
void RunMainWindow() {
  SignedInPeriod period;
  CKivDlg window;
  window.DoModal();
}

}  // namespace

int main(int argc, char** argv) {
  WindowWatch::Mark("main");
  // Before any thread: a sign-in's decoded rows are freed by another thread than made them.
  const bool arenasLimited = LimitAllocatorArenas();
  // Qt's main thread is this one and the environment is written before the workers below
  // start: the key's worker reads a file through Qt, and the font configuration's reader and
  // the database engine read the environment.
  PrepareProcessBeforeThreads(ChromiumSandbox::WhenPossible);
  const bool engineConfigured = ConfigureDatabaseEngine();
  CrashHandler::Install();
  // While Qt and the program start, the font configuration is read, and the database engine
  // starts, looks up its ciphers and derives the saved sign-ins' key for their first open.
  FontConfigReader fonts;
  std::jthread engine(SavedLogins::PrepareKey, SavedLogins::KeyedFileAtStart());
  QApplication application(argc, argv);
  if (!arenasLimited)
    LogError(__FILE__, __LINE__, u"the allocator kept a memory pool per thread\r\n");
  if (!engineConfigured)
    LogError(__FILE__, __LINE__, u"the database engine kept its memory statistics\r\n");
  WindowWatch::Mark("application");
  WindowWatch::InstallFromEnvironment();
  WakeReport::InstallFromEnvironment();
  // A text input's caret stops blinking after a while without input.
  CaretRest caret;
  // The sound module (and the sound libraries) comes with the first sound.
  ModuleEventSoundPlayer sounds;
  EventSoundPlayer::Register(&sounds);
  // Attachments and their workers, and the public files announced by the connection.
  ProgramServices services;
  StartupEnvironment environment = DefaultStartupEnvironment(argc, argv);
  environment.runMainWindow = RunMainWindow;
  CKivApp app(std::move(environment));
  app.InitInstance();
  return app.ExitInstance();
}
