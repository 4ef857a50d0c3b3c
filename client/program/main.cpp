// The client program: the crash handler first, then the Qt application, then the application
// object's start-up and its exit code. The program also runs the main window after sign-in,
// with the contact model it owns, the contact panes over it, the incoming events and message
// box and the conversation windows over those, the history reader behind their history pages,
// the message manager, and the stand-ins of the subsystems not built
// yet, which it names in the log.

#include <QApplication>

#include "AttachmentTransfers.h"
#include "AttachmentWorkersForSignIn.h"
#include "CanberraSoundPlayer.h"
#include "ChatHistoryFromReader.h"
#include "ChatHistoryPanes.h"
#include "ChatWindowsForMainWindow.h"
#include "CrashHandler.h"
#include "KivApp.h"
#include "KivDlg.h"
#include "MainWindowEvents.h"
#include "MessageManagerForMainWindow.h"
#include "OfflineFileDownloads.h"
#include "RecordingStandIns.h"
#include "WindowWatch.h"
#include "contactviews/bridges/MainWindowContacts.h"

#if __has_include("WebEngineSetup.h")
#include "WebEngineSetup.h"
#define PQ_HAS_WEBENGINE_SETUP 1
#endif

namespace {

// The signed-in period: the contact model and the incoming events live as long as the main
// window runs.
void RunMainWindow() {
  RecordingStandIns standIns;
  // The conversation windows' history pages read through the history reader.
  ChatHistoryFromReader chatHistory;
  // Their history panes show the stored conversation page by page.
  ChatHistoryPanes historyPanes;
  // Before the contact panes, whose group windows pass the public-group windows on to it.
  ChatWindowsForMainWindow chatWindows;
  MainWindowContacts contacts;
  MainWindowEvents events(contacts);
  // The message manager, opened from the main window's menu and panes and told by the
  // conversation windows about new history.
  MessageManagerForMainWindow messageManager(contacts.Model().Store());
  standIns.LogServed();
  CKivDlg window;
  window.DoModal();
}

}  // namespace

int main(int argc, char** argv) {
  CrashHandler::Install();
#ifdef PQ_HAS_WEBENGINE_SETUP
  PrepareWebEngine(ChromiumSandbox::WhenPossible);
#endif
  QApplication application(argc, argv);
  WindowWatch::InstallFromEnvironment();
  CanberraSoundPlayer sounds;
  EventSoundPlayer::Register(&sounds);
  // Received and sent attachments, and the attachment workers of every sign-in.
  AttachmentTransfers attachments;
  attachments.Register();
  AttachmentWorkersForSignIn attachmentWorkers(attachments);
  // The public files announced by the connection.
  OfflineFileDownloads publicFiles;
  StartupEnvironment environment = DefaultStartupEnvironment();
  environment.runMainWindow = RunMainWindow;
  CKivApp app(std::move(environment));
  app.InitInstance();
  return app.ExitInstance();
}
