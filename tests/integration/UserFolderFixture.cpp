#include "UserFolderFixture.h"

#include "AppPaths.h"
#include "ConnectionMessages.h"
#include "ContactModel.h"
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

void UserFolderFixture::HandContactMessagesTo(CContactModel& model) {
  for (const UINT message :
       {kMsgContactRows.id, kMsgContactListDone, kMsgOrganisationRows.id, kMsgPresenceList.id,
        kMsgDomainRecord.id, kMsgDomainGroupRecord.id, kMsgDomainListDone, kMsgDomainListEmpty}) {
    m_main->window().Accept(message, [&model, message](RecordedMessage&, WPARAM w, LPARAM l) {
      EXPECT_TRUE(model.HandleMessage(message, w, l));
    });
  }
}
