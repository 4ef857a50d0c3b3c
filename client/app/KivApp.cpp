#include "KivApp.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "AccountDatabaseKey.h"
#include "AccountInstance.h"
#include "AppGlobals.h"
#include "AppPaths.h"
#include "CipherKeys.h"
#include "CrashHandler.h"
#include "FontConfigReader.h"
#include "Log.h"
#include "LoginDlg.h"
#include "LoginSession.h"
#include "PaintWorkers.h"
#include "PictureCounters.h"
#include "ProgramPresence.h"
#include "SavedLogins.h"
#include "SessionPaths.h"
#include "SharedFonts.h"
#include "SignInValues.h"
#include "SkinCheck.h"
#include "SkinFiles.h"
#include "SqliteSettings.h"
#include "StartSettings.h"
#include "StartupSettings.h"
#include "Thread.h"
#include "UserFolders.h"
#include "UserSetup.h"
#include "WindowWatch.h"

namespace {

// The step's result, its end marked for the start-up's timeline.
bool Marked(bool result, const char* step) {
  WindowWatch::Mark(step);
  return result;
}

}  // namespace

CKivApp::CKivApp(StartupEnvironment environment) : m_env(std::move(environment)) {}

bool CKivApp::InitInstance() {
  // The framework services (sockets, rich text, images, the popup-menu frames) need no start:
  // the Qt application provides them.
  if (!Marked(ReadSwitches(), "switches")) return false;
  // The key of the file now known, while the checks run: main() began the same one unless the
  // switches chose another program folder, and a key under way is waited for, not derived
  // twice. A start that then hands over or ends waits for it at its end (a rare start; the
  // derivation takes a few milliseconds).
  StartKeyWorker();
  if (Marked(HandOver(), "handover") && Marked(CheckFoldersAndInstance(), "instance")) {
    if (Marked(CheckSkin(), "skin")) {
      StartPictureWorker();
      StartPaintWorkers();
      LoadSharedResources();
      WindowWatch::Mark("resources");
      RunWindows();
    }
  }
  return false;
}

int CKivApp::ExitInstance() {
  // The connection's threads end before the objects they use do.
  ProgramExitingFlag = true;
  LoginSession::StopReceiveThread();
  LoginSession::StopWorkers();
  // The requests still under way (web calls, avatar downloads) end before the libraries they
  // use release their state at the process's end.
  constexpr std::chrono::milliseconds kThreadEndLimit{3000};
  if (!CThread::StopAllAndJoin(kThreadEndLimit)) {
    LogError(__FILE__, __LINE__, u"threads still running after %d ms at the program's end\r\n",
             int(kThreadEndLimit.count()));
  }
  if (IsLogOpen()) CloseLogFile();
  return m_exitCode;
}

bool CKivApp::EndWithMessage(const QString& text) {
  FontConfigReader::WaitUntilRead();
  m_env.showMessage(text);
  m_exitCode = kExitStartupError;
  return false;
}

bool CKivApp::ReadSwitches() {
  AppPaths::SetProgramFolder(ChooseProgramFolder(m_env.executableFolder, m_env.currentFolder));
  ApplyOemSettings(ReadOemSettings());
  m_programs = ReadOutsidePrograms();
  UseCrashReporter();
  ReadStartSwitches();
  return true;
}

void CKivApp::UseCrashReporter() {
  const QString reporter = OutsideProgramPath(m_programs.crashReporter);
  if (!QFileInfo(reporter).isExecutable()) {
    qWarning("Start-up: the crash reporter %s is absent", qUtf8Printable(reporter));
    CrashHandler::SetReporter({});
    return;
  }
  CrashHandler::SetReporter(reporter);
}

void CKivApp::StartKeyWorker() {
  m_keyWorker =
      std::jthread([file = SavedLogins::KeyedFile(), passPhrase = SqliteSettings::PassPhrase()] {
        PrepareDatabaseKey(file, passPhrase);
      });
}

void CKivApp::StartPictureWorker() {
  m_loginPictures.emplace(CLoginDlg::PackPictures(), g_strSkinIndexPath, g_strSkinDataPath);
}

bool CKivApp::HandOver() {
  // While the update assistant runs it is replacing the program: no client starts.
  if (FindRunningProgram(QFileInfo(OutsideProgramPath(m_programs.updateAssistant)).fileName(),
                         m_env.procRoot) != 0) {
    return false;
  }
  RunUpdaterIfNewVersion(m_programs, m_env.launch);
  // The mail client's shell registration is the desktop's (its .desktop file): nothing to
  // repair here.
  m_start = ParseCommandLine(m_env.arguments);
  if (m_start.passwordArgument >= 0 && m_env.blankArgument)
    m_env.blankArgument(m_start.passwordArgument);
  if (m_start.passwordFd >= 0) ReadPasswordFromDescriptor(m_start);
  if (m_start.IsAutomatic()) {
    SignInValues::SetSignInAccount(m_start.account);
    g_strScrambledPassword = m_start.scrambledPassword;
    g_strPasswordMd5 = m_start.passwordMd5;
  }
  ApplyRenewSetting();
  g_nPictureItemId = QDateTime::currentSecsSinceEpoch();
  return true;
}

bool CKivApp::CheckFoldersAndInstance() {
  EnsureDataFolder(QStringLiteral("rules"));
  EnsureDataFolder(QStringLiteral("kivuser"));
  // A start that signs an account in at once leaves it to the instance that has it already.
  if (m_start.IsAutomatic() && HandOverToRunningInstance(m_start.account)) return false;
  const std::optional<std::uint64_t> freeBytes = m_env.freeBytes(AppPaths::DataFolder());
  if (!freeBytes || *freeBytes <= kRequiredFreeBytes) {
    return EndWithMessage(QStringLiteral("磁盘空间不足，登录失败！"));
  }
  SwapDeliveredUpdater(m_programs);
  return true;
}

bool CKivApp::CheckSkin() {
  const QString error = CheckSkinFiles(ReadSkinName());
  return error.isEmpty() || EndWithMessage(error);
}

void CKivApp::LoadSharedResources() {
  // The first text of the windows comes after the font configuration has been read.
  FontConfigReader::WaitUntilRead();
  LoadSkinColors();
  CreateSharedFonts();
  g_nClipboardPictureId = QDateTime::currentSecsSinceEpoch();
  g_strTempBase = QDir::tempPath() + u'/';
  // The picture items of the message views are part of the program: nothing to register.
  EnsureDataFolder(QStringLiteral("screenpicture"));
  LoadStartSettings();
}

void CKivApp::RunWindows() {
  if (m_start.IsAutomatic()) {
    SessionPaths::SetAccount(m_start.account);
    // The settings of an account that signed in before are read from its folder as they are;
    // nothing is made for the account until the service has accepted it.
    UserSetup::Instance().Load();
  }
  ProgramPresence presence;
  WindowWatch::Mark("login");
  const LoginOutcome outcome = m_env.runLogin(m_start);
  m_loginPictures.reset();
  if (outcome.result != IDOK) return;
  g_strPassword = outcome.password;
  OpenLogFile();
  AccountDatabaseKey::LogNotes();
  // The sign-in set them aside before the log was open.
  for (const QString& name : UserFolders::SetAsideFiles()) {
    LogError(__FILE__, __LINE__, u"a damaged database was set aside as %s and made again\r\n",
             UserFolders::UserFolder() + u'/' + name);
  }
  if (m_env.runMainWindow) m_env.runMainWindow();
  // The screen pictures go with the last of the program's windows.
  presence.Release();
  if (!ProgramPresence::OthersPresent())
    QDir(AppPaths::DataPath(QStringLiteral("screenpicture"))).removeRecursively();
}
