// The contact model against the stand-in service: after the sign-in the contact list and the
// organisation rows fill the contact table and the store, which then knows every person and
// department of the demo organisation and finds them by search.

#include <gtest/gtest.h>

#include <sqlcipher/sqlite3.h>

#include <QFile>

#include <algorithm>
#include <sstream>

#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "ConnectionValues.h"
#include "ContactModel.h"
#include "ContactRequests.h"
#include "ContactSearch.h"
#include "RecvThread.h"
#include "SessionRequests.h"
#include "Sqlite.h"
#include "TestSupport.h"
#include "UserFolderFixture.h"
#include "UserFolders.h"

namespace {

class ContactStoreFromService : public UserFolderFixture {
 protected:
  // The stand-in's directory (a plain SQLite file, read without a key and without the
  // client's database layer, which would encrypt it): every person or department.
  std::vector<std::pair<std::int32_t, QString>> DirectoryRows(const char* table) {
    std::vector<std::pair<std::int32_t, QString>> rows;
    sqlite3* db = nullptr;
    const QByteArray path = QFile::encodeName(m_temp.filePath(QStringLiteral("directory.db")));
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      const std::string sql = std::string("SELECT id,name FROM ") + table + " ORDER BY id";
      sqlite3_stmt* stmt = nullptr;
      if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
          rows.emplace_back(
              sqlite3_column_int(stmt, 0),
              QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1))));
        }
      }
      sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return rows;
  }

  // Takes the contact messages the recording main window does not take itself.
  CContactModel m_model;
  CContactStore& m_store = m_model.Store();
};

}  // namespace

TEST_F(ContactStoreFromService, SignInFillsTheStoreWithTheWholeOrganisation) {
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RequestMailDomains(0);
  RequestContactList(0);
  RequestPresenceList();
  const auto people = DirectoryRows("person");
  const auto departments = DirectoryRows("department");
  ASSERT_FALSE(people.empty());
  ASSERT_FALSE(departments.empty());
  ASSERT_TRUE(WaitUntil(
      [&] {
        return m_store.PersonCount() == static_cast<int>(people.size()) &&
               m_store.Departments().size() == departments.size() &&
               !m_model.Sync().RebuildPending() &&
               m_store.FindCached(static_cast<std::int32_t>(OwnUserId.load())) != nullptr &&
               m_store.FindCached(static_cast<std::int32_t>(OwnUserId.load()))->m_nState == 2;
      },
      10000));

  EXPECT_EQ(m_store.OwnRecord().m_nId, static_cast<std::int32_t>(OwnUserId.load()));
  EXPECT_EQ(m_store.PersonAt(0).m_nId, m_store.OwnRecord().m_nId);  // the one online person
  for (const auto& [id, fullName] : people) {
    SCOPED_TRACE(id);
    ContactInfo info;
    m_store.GetContactInfo(id, info, false);
    EXPECT_EQ(info.m_nId, id);
    EXPECT_EQ(info.m_nType, 2);
    EXPECT_EQ(info.m_strRealName, fullName);
    EXPECT_NE(m_store.FindDepartment(info.m_nParentId), nullptr);
    if (id == m_store.OwnRecord().m_nId) continue;
    std::vector<SearchResultRecord> found;
    SearchContacts(m_store, {}, fullName, found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].nId, id);
    EXPECT_FALSE(found[0].strDeptPath.isEmpty());
  }
  for (const auto& [id, name] : departments) {
    SCOPED_TRACE(id);
    const ContactInfo* department = m_store.FindDepartment(id);
    ASSERT_NE(department, nullptr);
    EXPECT_EQ(department->m_strName, name);
  }
}

// A first sign-in asks for the mail domains and then for the whole contact list: the domains
// are new to the empty user folder, and the list already asked for is not asked for again, so
// the organisation crosses the connection once.
TEST_F(ContactStoreFromService, AFirstSignInBringsTheOrganisationOnce) {
  // The end of the list is counted on its way to the contact model.
  m_main->window().AcceptAndRoute(kMsgContactListDone);
  CRecvThread thread;
  ASSERT_TRUE(SignIn(thread));
  RequestMailDomains(0);
  RequestContactList(0);
  RequestPresenceList();
  const auto people = DirectoryRows("person");
  ASSERT_TRUE(WaitUntil(
      [&] {
        return m_store.PersonCount() == static_cast<int>(people.size()) &&
               !m_model.Sync().RebuildPending();
      },
      10000));
  // A request after them all: once the service handled it, it handled every one before it, and
  // the marker it pushes then follows every answer.
  SendU32(1700000000, CMDG_GROUP_ADMINS_REQUEST);
  std::vector<int> commands;
  ASSERT_TRUE(WaitUntil(
      [&] {
        std::istringstream words(Hook("commands " + std::string(kDemoAccount)));
        std::string ok;
        words >> ok;
        commands.clear();
        for (int command = 0; words >> command;)
          commands.push_back(command);
        return std::count(commands.begin(), commands.end(), CMDG_GROUP_ADMINS_REQUEST) > 0;
      },
      10000));
  ASSERT_TRUE(PushMarker());
  EXPECT_EQ(std::count(commands.begin(), commands.end(), CMDG_CONTACT_LIST_REQUEST), 1);
  EXPECT_EQ(m_main->window().Count(kMsgContactListDone), 1u);
  EXPECT_FALSE(WholeContactListAsked());
}
