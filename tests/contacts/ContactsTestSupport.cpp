/*
 * Seeds and reads the main database for the contact tests. AddPersons builds rows for AddContact,
 * which inserts them one at a time through Exec. Each SQL helper opens its own CSqlite on that
 * path, so calls share only the database itself. A failure in Exec is a fatal test failure, while
 * the two queries report failure through their return value.
 */
#include "ContactsTestSupport.h"

#include "SignInValues.h"
#include "UserFolders.h"

ContactsFixture::ContactsFixture() : m_account(std::make_unique<SignedInAccount>()) {
  EXPECT_TRUE(m_account->Ready());
  AccountIsMailAddress = true;
  // m_heard is declared before m_store, so the listener outlives the store it is subscribed to.
  m_store.Subscribe(&m_heard);
}

ContactsFixture::~ContactsFixture() {
  AccountIsMailAddress = true;
}

QString ContactsFixture::MainDb() const {
  return UserFolders::MainDbPath();
}

void ContactsFixture::Exec(const QString& sql, const std::vector<SqlValue>& params) {
  CSqlite db;
  ASSERT_EQ(db.Open(MainDb()), 0);
  ASSERT_EQ(db.Execute(sql, params), 0) << sql.toStdString();
}

std::int64_t ContactsFixture::QueryInt(const QString& sql, const std::vector<SqlValue>& params) {
  CSqlite db;
  // A failed open, a failed query and an empty result all give -1.
  if (db.Open(MainDb()) != 0 || db.ExecuteQuery(sql, params) != 0 || db.NextRow() != 0) return -1;
  return db.GetInt64At(0);
}

QString ContactsFixture::QueryText(const QString& sql, const std::vector<SqlValue>& params) {
  CSqlite db;
  if (db.Open(MainDb()) != 0 || db.ExecuteQuery(sql, params) != 0 || db.NextRow() != 0) return {};
  return db.GetTextAt(0);
}

void ContactsFixture::AddContact(const ContactRow& row) {
  Exec(QStringLiteral("INSERT INTO contact (id,parent_id,type,account,nickname,name,avatar,"
                      "domain_name,description,update_time) VALUES (?,?,?,?,?,?,?,?,?,1)"),
       {row.id, row.parentId, row.type, row.account, row.nickname, row.fullName, row.avatar,
        row.domain, row.description});
}

void ContactsFixture::AddPersons(std::int32_t first, int n) {
  for (int i = 0; i < n; ++i) {
    const std::int32_t id = first + i;
    AddContact({.id = id,
                .account = QStringLiteral("p%1@demo.pelquardo").arg(id),
                .nickname = QStringLiteral("P%1").arg(id)});
  }
}
