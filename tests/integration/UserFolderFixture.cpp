#include "UserFolderFixture.h"

#include "AppPaths.h"
#include "SchemaUpgrade.h"
#include "SessionPaths.h"
#include "Sqlite.h"
#include "UserFolders.h"

void UserFolderFixture::SetUp() {
  ServiceFixture::SetUp();
  m_previousAccount = SessionPaths::Account();
  m_previousProgramFolder = AppPaths::ProgramFolder();
  AppPaths::SetProgramFolder(qEnvironmentVariable("PQ_TEST_BINARY_DIR") +
                             QStringLiteral("/Pelquardo"));
  SessionPaths::SetAccount(FolderAccount());
  ASSERT_TRUE(UserFolders::Setup());
  UpgradeDatabases(UserFolders::MainDbPath(), UserFolders::UserDbPath());
}

void UserFolderFixture::TearDown() {
  CloseFeedDatabase();
  CSqlite::CloseSharedHandles();
  CSqlite::SetSharedDatabasePaths({}, {});
  SessionPaths::SetAccount(m_previousAccount);
  AppPaths::SetProgramFolder(m_previousProgramFolder);
  ServiceFixture::TearDown();
}
