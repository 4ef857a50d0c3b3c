#include "MainWindowFixture.h"

#include "AppPaths.h"
#include "CallRecorder.h"
#include "SessionPaths.h"
#include "SkinFiles.h"
#include "Sqlite.h"
#include "UserFolders.h"

void MainWindowFixture::SetUp() {
  ServiceFixture::SetUp();
  m_previousAccount = SessionPaths::Account();
  m_previousProgramFolder = AppPaths::ProgramFolder();
  AppPaths::SetProgramFolder(qEnvironmentVariable("PQ_TEST_BINARY_DIR") +
                             QStringLiteral("/Pelquardo"));
  SetSkinFolder(QStringLiteral("default"));
  LoadSkinColors();
  SessionPaths::SetAccount(QString::fromLatin1(kDemoAccount));
  ASSERT_TRUE(UserFolders::Setup());
  m_standIns = std::make_unique<RecordingStandIns>();
  CallRecorder::Clear();
}

void MainWindowFixture::TearDown() {
  m_window.reset();
  m_standIns.reset();
  CallRecorder::Clear();
  CSqlite::CloseSharedHandles();
  CSqlite::SetSharedDatabasePaths({}, {});
  SessionPaths::SetAccount(m_previousAccount);
  AppPaths::SetProgramFolder(m_previousProgramFolder);
  ServiceFixture::TearDown();
}

QString MainWindowFixture::SetupPath() const {
  return UserFolders::UserFolder() + QStringLiteral("/setup.ini");
}

CKivDlg& MainWindowFixture::Open() {
  m_window = std::make_unique<CKivDlg>();
  m_window->Create();
  return *m_window;
}
