#pragma once
// The application object: the first and the last moments of the client process.
//
// InitInstance prepares the process in a fixed order (the program folder, the OEM names, the
// start switches, the hand-over to the update assistant, the command line, the contact-table
// reset, the folders, one instance per account, free space, the updater swap; then, on a
// worker, the key of the saved sign-ins' database, which the login window reads first, while
// the skin files, the shared colours and fonts and the start settings load), then runs the
// login window modally and, once an account is signed in, the main window. It returns false on
// every path: everything the user sees runs inside the two modal runs. ExitInstance releases
// what it set up and gives the process's exit code.

#include <optional>
#include <thread>

#include "CommandLine.h"
#include "PackPicturePreload.h"
#include "StartupEnvironment.h"

class CKivApp {
 public:
  // The free space start-up needs on the data folder's file system.
  static constexpr std::uint64_t kRequiredFreeBytes = 1048576;

  enum ExitCode {
    kExitNormal = 0,        // a normal quit, the login window cancelled, or a silent hand-over
    kExitStartupError = 1,  // start-up ended with a message (free space, skin files)
  };

  explicit CKivApp(StartupEnvironment environment);

  bool InitInstance();
  int ExitInstance();

  // What the command line asked for (after InitInstance has read it).
  const LoginStart& GetLoginStart() const { return m_start; }
  int GetExitCode() const { return m_exitCode; }

 private:
  bool ReadSwitches();
  // A crash starts the crash reporter of the settings when it is there.
  void UseCrashReporter();
  bool HandOver();
  bool CheckFoldersAndInstance();
  bool CheckSkin();
  void LoadSharedResources();
  void RunWindows();
  bool EndWithMessage(const QString& text);
  // Starts deriving the key of the saved sign-ins' database on a worker, so that the login
  // window's first read of it does not derive it on the window's path. A read that comes
  // before the worker ends waits for that derivation instead of running its own; one that
  // fails is derived again by the read, which reports it as it always did. The rest of the
  // first keyed open's one-time work, the engine's start and its ciphers' look-up (about
  // 1.5 ms, where the derivation takes about 8), the program starts from its own start
  // (main()), beside this worker.
  void StartKeyWorker();
  // Starts decoding the login window's skin pictures on a worker once the skin is known, so
  // that the window, which loads them while it opens, finds most of them decoded (see
  // PackPicturePreload).
  void StartPictureWorker();

  StartupEnvironment m_env;
  LoginStart m_start;
  OutsidePrograms m_programs;
  int m_exitCode = kExitNormal;
  std::jthread m_keyWorker;
  std::optional<PackPicturePreload> m_loginPictures;
};
