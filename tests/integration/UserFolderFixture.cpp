/*
 * Puts the client into an account's user folder for a test and takes it out again. SetUp keeps the
 * previous account and program folder, switches both, then creates the folder and upgrades its
 * databases; TearDown undoes this in reverse.
 */
#include "UserFolderFixture.h"

#include "AppPaths.h"
#include "ContactModel.h"
#include "ContactRequests.h"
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
  // The database handles are closed while the test's account and program folder are still set,
  // before the paths change.
  CloseFeedDatabase();
  CSqlite::CloseSharedHandles();
  CSqlite::SetSharedDatabasePaths({}, {});
  SessionPaths::SetAccount(m_previousAccount);
  AppPaths::SetProgramFolder(m_previousProgramFolder);
  ServiceFixture::TearDown();
}

bool UserFolderFixture::SignInWithContacts(CRecvThread& thread, CContactModel& model,
                                           const std::function<bool(const CContactStore&)>& ready) {
  if (!SignIn(thread)) return false;
  RequestMailDomains(0);
  RequestContactList(0);
  RequestPresenceList();
  const CContactStore& store = model.Store();
  // The requests are answered asynchronously, so success is judged from the model within ten
  // seconds.
  return WaitUntil(
      [&] {
        return store.OwnRecord().m_nId != 0 && !model.Sync().RebuildPending() &&
               (!ready || ready(store));
      },
      10000);
}
