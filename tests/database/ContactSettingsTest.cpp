/*
 * Checks the statements and small helpers behind the contact settings: running SQL on a file, the
 * settings row, the mute lists, presence marks, display names and the members of a file result.
 * Most tests write through a function and then read the result back from the user's database or
 * from shared state in memory. That shared state outlives a single test, so the fixture clears it
 * at the end of each one.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "ContactDirectory.h"
#include "ContactModelState.h"
#include "ContactSettings.h"
#include "DataLineStatements.h"
#include "Log.h"
#include "RecentStatements.h"
#include "StatementFixture.h"

namespace {

class ContactSettingsTest : public StatementFixture {
 protected:
  void TearDown() override {
    // The lists for persons (0) and groups (1) are cleared along with the contact model, or muted
    // ids would carry over into the next test. The base class takes down its own part last.
    NoHintList(0).clear();
    NoHintList(1).clear();
    ContactModelState::Instance().Reset();
    StatementFixture::TearDown();
  }
};

TEST_F(ContactSettingsTest, ExecuteSqlOnFileReportsTheOutcome) {
  EXPECT_TRUE(
      ExecuteSqlOnFile(u"INSERT INTO contactset(allow_temp_chat) VALUES(?)"_qs, MainDb(), {1}));
  // A statement the engine rejects and a file that cannot be opened, because its folder does not
  // exist, both report false.
  EXPECT_FALSE(ExecuteSqlOnFile(u"INSERT INTO no_such_table VALUES(1)"_qs, MainDb()));
  EXPECT_FALSE(ExecuteSqlOnFile(u"SELECT 1"_qs, UserFolder() + u"/missing/dir/x.db"_qs));
}

TEST_F(ContactSettingsTest, FailuresAreLoggedWithTheEngineText) {
  OpenLogFile();
  EXPECT_FALSE(ExecuteSqlOnFile(u"INSERT INTO no_such_table VALUES(1)"_qs, MainDb()));
  EXPECT_FALSE(ExecuteSqlOnFile(u"SELECT 1"_qs, UserFolder() + u"/missing/dir/x.db"_qs));
  // Closed before the file is read, so that nothing is left waiting to be written.
  CloseLogFile();
  QFile file(UserFolder() + u"/exe_log.txt"_qs);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The log is UTF-16: two bytes of byte-order mark are skipped, and the remaining bytes are
  // halved to get the number of characters.
  const QByteArray bytes = file.readAll().mid(2);  // after the byte-order mark
  const QString log =
      QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
  EXPECT_TRUE(log.contains(u"no such table: no_such_table"_qs)) << log.toStdString();
  EXPECT_TRUE(log.contains(u"unable to open database file"_qs)) << log.toStdString();
}

TEST_F(ContactSettingsTest, ContactSettingsDefaultToTwoWithoutTheRow) {
  EXPECT_EQ(LoadContactSettings(1), 2);
  EXPECT_EQ(LoadContactSettings(0), 2);
  // The two settings get different values, neither of them the default 2, so each result below can
  // be traced to its own column: 1 from allow_temp_chat, 3 from friend_validate_type.
  Exec(
      u"INSERT INTO contactset(allow_temp_chat,friend_validate_type,update_time) VALUES(1,3,9)"_qs);
  EXPECT_EQ(LoadContactSettings(1), 1);
  EXPECT_EQ(LoadContactSettings(2), 3);
}

TEST_F(ContactSettingsTest, NoHintListsWriteOnlyChanges) {
  // The last id, 4,000,000,000, does not fit a signed 32-bit number and must survive both the list
  // and the table.
  struct Case {
    int type;
    std::uint32_t id;
  } cases[] = {{0, 5}, {1, 7}, {0, 4000000000u}};
  for (const Case& c : cases) {
    SetMessageNoHint(0, c.type, c.id, 100);
    SetMessageNoHint(0, c.type, c.id, 200);  // already muted: no second row
    EXPECT_TRUE(IsMessageNoHint(c.type, c.id));
    EXPECT_EQ(QueryInt(u"select count(*) from message_nohint where type=? and from_id=?"_qs,
                       {c.type, c.id}),
              1);
  }
  EXPECT_FALSE(IsMessageNoHint(1, 5));  // persons and groups are separate lists

  SetMessageNoHint(1, 0, 99, 0);  // not muted: nothing to remove
  EXPECT_EQ(QueryInt(u"select count(*) from message_nohint"_qs), 3);
  // A first argument of 1 takes the mute away, where 0 sets it; the entry leaves the list in
  // memory and the table together.
  SetMessageNoHint(1, 0, 5, 0);
  EXPECT_FALSE(IsMessageNoHint(0, 5));
  EXPECT_EQ(QueryInt(u"select count(*) from message_nohint where from_id=5"_qs), 0);

  std::vector<std::uint32_t> groups;
  LoadNoHintLists(1, groups);
  EXPECT_EQ(groups, std::vector<std::uint32_t>{7});
}

TEST_F(ContactSettingsTest, PresenceIsMarkedOnlyInModeTwoForUnknownContacts) {
  ContactModelState& model = ContactModelState::Instance();
  // The mode is not 2 after a reset, so this call leaves no mark.
  MarkPresenceQueried(1);
  EXPECT_TRUE(model.presenceQueried.empty());
  model.presenceMode = 2;
  // Contact 2 is already known, so of the two calls below only the one for contact 1 leaves an
  // entry.
  model.presenceKnown[2] = 1;
  MarkPresenceQueried(1);
  MarkPresenceQueried(2);
  EXPECT_EQ(model.presenceQueried, (std::map<std::int32_t, std::int32_t>{{1, 1}}));
}

class FakeDirectory : public ContactDirectory {
 public:
  // Fills the record for id 42 alone and leaves it untouched for others, which is why 43 ends up
  // with an empty name.
  void GetContactInfo(std::int32_t id, ContactInfo& info, bool) override {
    if (id == 42) {
      info.m_nId = 42;
      info.m_strName = u"李四"_qs;
    }
  }
};

TEST_F(ContactSettingsTest, DisplayNameComesFromTheDirectory) {
  EXPECT_EQ(GetContactDisplayName(42), QString());
  FakeDirectory directory;
  ContactDirectory::Register(&directory);
  EXPECT_EQ(GetContactDisplayName(42), u"李四"_qs);
  EXPECT_EQ(GetContactDisplayName(43), QString());
  // The directory is a local object registered by address, so it has to be taken out before it
  // goes out of scope.
  ContactDirectory::Register(nullptr);
}

TEST_F(ContactSettingsTest, FileResultMembersSplitByFlag) {
  FileResultRecord record;
  record.multilogatt_id = 1;
  // Pairs of member id and flag. Any flag other than 0 counts as success, so 1 and 2 (flag 5)
  // succeed and 3 fails.
  record.members = {{1, 1}, {3, 0}, {2, 5}};
  const std::int32_t row = InsertFileResult(record);
  ASSERT_GT(row, 0);
  // The 9 already in the list shows that members are appended: the result is 9, 1, 2.
  std::vector<std::int32_t> succeeded{9};
  std::vector<std::int32_t> failed;
  GetFileResultMembers(row, succeeded, failed);
  EXPECT_EQ(succeeded, (std::vector<std::int32_t>{9, 1, 2}));
  EXPECT_EQ(failed, std::vector<std::int32_t>{3});

  succeeded.clear();
  // An unknown row adds nothing and raises no error; the emptied list stays empty.
  GetFileResultMembers(row + 100, succeeded, failed);  // no such row
  EXPECT_TRUE(succeeded.empty());
}

}  // namespace
