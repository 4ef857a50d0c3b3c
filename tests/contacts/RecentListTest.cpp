#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "ContactStatements.h"
#include "ContactsTestSupport.h"
#include "ProfileIni.h"
#include "RecentGroupStore.h"
#include "RecentList.h"
#include "UserFolders.h"

namespace {

class RecentList : public ContactsFixture {
 protected:
  RecentList() : m_recent(m_store) {}
  QString SavedCount() const {
    return ProfileIni::GetString(UserFolders::UserFolder() + u"/setup.ini"_qs, u"RecentChatList"_qs,
                                 u"NUM"_qs, {});
  }
  CRecentList m_recent;
};

}  // namespace

TEST_F(RecentList, IdentityRule) {
  struct Case {
    const char* what;
    RecentChatRecord a;
    RecentChatRecord b;
    bool same;
  };
  const Case cases[] = {
      {"same partner", {.m_nType = 0, .m_nFromId = 5}, {.m_nType = 0, .m_nFromId = 5}, true},
      {"other partner", {.m_nType = 0, .m_nFromId = 5}, {.m_nType = 0, .m_nFromId = 6}, false},
      {"same ids, other kind",
       {.m_nType = 0, .m_nFromId = 5},
       {.m_nType = 5, .m_nFromId = 5},
       false},
      {"multi-person by creator and chat",
       {.m_nType = 1, .m_nCreateId = 1, .m_nChatId = 9},
       {.m_nType = 1, .m_nCreateId = 2, .m_nChatId = 9},
       false},
      {"group verification kinds share one entry",
       {.m_nType = 7, .m_nFromId = 1},
       {.m_nType = 10, .m_nFromId = 2, .m_nChatId = 3},
       true},
      {"a group verification is no system message", {.m_nType = 7}, {.m_nType = 4}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(IsSameRecentEntry(c.a, c.b), c.same);
    EXPECT_EQ(IsSameRecentEntry(c.b, c.a), c.same);
  }
}

TEST_F(RecentList, RecordingUpdatesOneEntryAndMovesTheCount) {
  ProfileIni::WriteString(UserFolders::UserFolder() + u"/setup.ini"_qs, u"RecentChatList"_qs,
                          u"NUM"_qs, u"2"_qs);
  m_recent.Build();
  EXPECT_EQ(m_recent.ShowCount(), 0);  // nothing stored yet
  ASSERT_TRUE(m_recent.RecordRecentMessage(0, 1002, 0, 0, 100, u"hello"_qs));
  ASSERT_TRUE(m_recent.RecordRecentMessage(0, 1003, 0, 0, 101, u"hi"_qs));
  ASSERT_TRUE(m_recent.RecordRecentMessage(0, 1002, 0, 0, 102, u"again"_qs));
  EXPECT_FALSE(m_recent.RecordRecentMessage(0, 1004, 0, 0, 103, {}));  // nothing to show
  ASSERT_EQ(m_recent.Records().size(), 2u);
  EXPECT_EQ(m_recent.Records()[0].m_nFromId, 1002);
  EXPECT_EQ(m_recent.Records()[0].m_strContent, u"again"_qs);
  EXPECT_EQ(m_recent.ShowCount(), 2);
  EXPECT_EQ(SavedCount(), u"2"_qs);
  EXPECT_EQ(QueryInt(u"SELECT count(*) FROM recent_chat"_qs), 2);

  // Group verification notices share one entry, titled "验证消息".
  ASSERT_TRUE(m_recent.RecordRecentMessage(7, 1, 2, 3, 104, u"join?"_qs));
  ASSERT_TRUE(m_recent.RecordRecentMessage(9, 4, 5, 6, 105, u"answered"_qs));
  EXPECT_EQ(m_recent.Records().size(), 3u);
  EXPECT_EQ(m_recent.Records()[0].m_strTitle, u"验证消息"_qs);
  EXPECT_EQ(m_recent.Records()[0].m_strContent, u"answered"_qs);
  EXPECT_EQ(QueryInt(u"SELECT count(*) FROM recent_chat"_qs), 3);

  // A public group's entry carries "sender：summary" and the group number as title while the
  // public-groups pane holds no name of it.
  m_recent.SetGroupNames([](std::int32_t) { return std::optional<QString>(QString()); });
  ASSERT_TRUE(m_recent.RecordRecentMessage(2, 1003, 0, 12345, 106, u"to all"_qs));
  EXPECT_EQ(m_recent.Records()[0].m_strContent, u"1003：to all"_qs);
  EXPECT_EQ(m_recent.Records()[0].m_strTitle, u"群号：12345"_qs);
  EXPECT_EQ(m_recent.Records()[0].m_nFromId, 0);

  // Removing lowers the count; "load more" shows 20 more without saving it.
  const int before = m_recent.ShowCount();
  EXPECT_TRUE(m_recent.Remove({.m_nType = 0, .m_nFromId = 1003}));
  EXPECT_FALSE(m_recent.Remove({.m_nType = 0, .m_nFromId = 1003}));
  EXPECT_EQ(m_recent.ShowCount(), before - 1);
  EXPECT_EQ(SavedCount(), QString::number(before - 1));
  m_recent.LoadMore();
  EXPECT_EQ(m_recent.ShowCount(), static_cast<int>(m_recent.Records().size()));
}

// Each record keeps the place a stable sort newest first gives it, ties in their former order,
// whether it is new, newer or older than the others (times drawn from a narrow range).
TEST_F(RecentList, RecordsKeepTheOrderOfAStableSortNewestFirst) {
  for (int i = 0; i < 30; ++i)
    Exec(
        u"INSERT INTO recent_chat (type,from_id,createid,chatid,title,content,last_time) "
        u"VALUES (0,?,0,0,'','x',?)"_qs,
        {3000 + i, 100 + i % 7});
  struct Entry {
    std::int32_t id;
    std::uint32_t time;
  };
  std::vector<Entry> model;
  const auto sort = [&model] {
    std::stable_sort(model.begin(), model.end(),
                     [](const Entry& a, const Entry& b) { return a.time > b.time; });
  };
  m_recent.Build();
  for (const RecentChatRecord& record : m_recent.Records())
    model.push_back({record.m_nFromId, record.m_nLastTime});
  std::mt19937 random(7);
  for (int step = 0; step < 400; ++step) {
    const auto id = static_cast<std::int32_t>(3000 + random() % 45);
    const auto time = static_cast<std::uint32_t>(95 + random() % 20);
    ASSERT_TRUE(m_recent.RecordRecentMessage(0, id, 0, 0, time, u"m"_qs));
    sort();
    const auto found =
        std::find_if(model.begin(), model.end(), [id](const Entry& e) { return e.id == id; });
    if (found == model.end())
      model.push_back({id, time});
    else
      found->time = time;
    sort();
    ASSERT_EQ(m_recent.Records().size(), model.size()) << step;
    for (std::size_t i = 0; i < model.size(); ++i)
      ASSERT_EQ(m_recent.Records()[i].m_nFromId, model[i].id) << "step " << step << " row " << i;
  }
}

// While held, the pane is told of the changes once, when the last hold is released.
TEST_F(RecentList, HeldChangesAreToldOnceAtTheRelease) {
  int told = 0;
  m_recent.SetChanged([&told] { ++told; });
  m_recent.HoldChanges();
  m_recent.HoldChanges();
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(m_recent.RecordRecentMessage(0, 1002 + i, 0, 0, 100 + i, u"m"_qs));
  m_recent.ReleaseChanges();
  EXPECT_EQ(told, 0);
  m_recent.ReleaseChanges();
  EXPECT_EQ(told, 1);
  m_recent.ReleaseChanges();  // not held: nothing
  m_recent.HoldChanges();
  m_recent.ReleaseChanges();  // held without a change: nothing
  EXPECT_EQ(told, 1);
  ASSERT_TRUE(m_recent.RecordRecentMessage(0, 1002, 0, 0, 200, u"m"_qs));
  EXPECT_EQ(told, 2);
  EXPECT_EQ(m_recent.Records().front().m_nFromId, 1002);
}

TEST_F(RecentList, CapsAndTheMultiPersonTitle) {
  for (int i = 0; i < 160; ++i)
    Exec(
        u"INSERT INTO recent_chat (type,from_id,createid,chatid,title,content,last_time) "
        u"VALUES (0,?,0,0,'','x',?)"_qs,
        {2000 + i, 1000 + i});
  m_recent.Build();
  EXPECT_EQ(m_recent.Records().size(), 150u);
  EXPECT_EQ(m_recent.Records().front().m_nLastTime, 1159u);
  EXPECT_EQ(m_recent.ShowCount(), 50);
  EXPECT_TRUE(m_recent.HasMore());
  EXPECT_EQ(m_recent.Shown().size(), 50u);
  // The 51st entry comes into view: the saved count stays at most 50.
  ASSERT_TRUE(m_recent.RecordRecentMessage(0, 2100, 0, 0, 5000, u"new"_qs));
  EXPECT_EQ(m_recent.ShowCount(), 50);

  AddPersons(1002, 2);
  AddContact({.id = 1001, .nickname = u"Creator"_qs});
  ASSERT_TRUE(m_store.Rebuild());
  ASSERT_TRUE(m_store.LoadOwnContact(1001));
  Exec(
      u"INSERT INTO recentgroup (createid,chatid,name,member,updatetime) "
      u"VALUES (1001,77,'','1002,1003,1002,9999',0)"_qs);
  // 1002 and 1003 once each, 9999 unknown, the signed-in user added.
  EXPECT_EQ(m_recent.MultiPersonTitle(1001, 77), u"Creator(3人)"_qs);
}

// The saved count is read within 0 to 50: a negative or too large NUM neither shows every
// record nor is written back out of range.
TEST_F(RecentList, SavedCountIsClampedOnReading) {
  struct Case {
    const char* saved;
    int shownAfterBuild;
    int shownAfterNewEntry;
    const char* savedAfterNewEntry;  // written only when the count moved
  };
  const Case cases[] = {
      {"-5", 0, 1, "1"}, {"-1", 0, 1, "1"},    {"0", 0, 1, "1"},
      {"3", 3, 4, "4"},  {"80", 50, 50, "80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    Exec(u"DELETE FROM recent_chat"_qs);
    for (int i = 0; i < 60; ++i)
      Exec(
          u"INSERT INTO recent_chat (type,from_id,createid,chatid,title,content,last_time) "
          u"VALUES (0,?,0,0,'','x',?)"_qs,
          {3000 + i, 1000 + i});
    ProfileIni::WriteString(UserFolders::UserFolder() + u"/setup.ini"_qs, u"RecentChatList"_qs,
                            u"NUM"_qs, QString::fromLatin1(c.saved));
    CRecentList recent(m_store);
    recent.Build();
    EXPECT_EQ(recent.ShowCount(), c.shownAfterBuild);
    EXPECT_EQ(recent.Shown().size(), static_cast<std::size_t>(c.shownAfterBuild));
    ASSERT_TRUE(recent.RecordRecentMessage(0, 4000, 0, 0, 9000, u"new"_qs));
    EXPECT_EQ(recent.ShowCount(), c.shownAfterNewEntry);
    EXPECT_EQ(SavedCount(), QString::fromLatin1(c.savedAfterNewEntry));
  }
}

// Taking the friend-verification entry off the list hides it; the requests stay.
TEST_F(RecentList, RemovingTheVerificationEntryKeepsTheRequests) {
  InsertFriendRequest(1002, 10, 0, u"hello"_qs, 100);
  ASSERT_TRUE(m_recent.RecordRecentMessage(5, 0, 0, 0, 100, u"request"_qs));
  EXPECT_TRUE(m_recent.Remove({.m_nType = 5}));
  EXPECT_TRUE(m_recent.Records().empty());
  CSqlite db;
  ASSERT_EQ(db.Open(UserFolders::UserFolder() + u"/friend_request.db"_qs), 0);
  ASSERT_EQ(db.ExecuteQuery(u"SELECT count(*) FROM friend_request"_qs), 0);
  ASSERT_EQ(db.NextRow(), 0);
  EXPECT_EQ(db.GetIntAt(0), 1);
}

// A public group's entry takes the name the public-groups pane holds, the group number when it
// holds none, and no title while that pane does not exist.
TEST_F(RecentList, AGroupEntryIsTitledByThePublicGroupsPane) {
  struct Case {
    const char* what;
    bool pane;
    QString name;
    QString title;
  };
  const Case cases[] = {
      {"no pane", false, {}, {}},
      {"no record", true, {}, u"群号：4242"_qs},
      {"named", true, u"Sales"_qs, u"Sales"_qs},
  };
  std::uint32_t time = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.pane) {
      m_recent.SetGroupNames([&c](std::int32_t sid) {
        return sid == 4242 ? std::optional<QString>(c.name) : std::nullopt;
      });
    } else {
      m_recent.SetGroupNames({});
    }
    ASSERT_TRUE(m_recent.RecordRecentMessage(2, 1002, 0, 4242, ++time, u"hello"_qs));
    EXPECT_EQ(m_recent.Records().front().m_strTitle, c.title);
    EXPECT_EQ(QueryText(u"SELECT title FROM recent_chat WHERE chatid=4242"_qs), c.title);
  }
}

// Members joining a multi-person conversation retitle its entry; the stored title stays until
// the next message, and other entries keep theirs.
TEST_F(RecentList, ChangedMembersRetitleTheConversationsEntry) {
  AddPersons(1002, 3);
  AddContact({.id = 1001, .nickname = u"Me"_qs});
  ASSERT_TRUE(m_store.Rebuild());
  ASSERT_TRUE(m_store.LoadOwnContact(1001));
  ASSERT_TRUE(RecentGroupStore::Save(m_store, {1002}, 1002, 77, {}));
  ASSERT_TRUE(RecentGroupStore::Save(m_store, {1002}, 1002, 78, {}));
  ASSERT_TRUE(m_recent.RecordRecentMessage(1, 1002, 1002, 77, 100, u"hi"_qs));
  ASSERT_TRUE(m_recent.RecordRecentMessage(1, 1002, 1002, 78, 101, u"hi"_qs));
  const QString before = m_recent.Records()[1].m_strTitle;
  ASSERT_TRUE(RecentGroupStore::AddMembers(m_store, 1002, 77, u"1003,1004"_qs));
  int changes = 0;
  m_recent.SetChanged([&changes] { ++changes; });
  m_recent.UpdateRecentGroupLabel(1002, 77);
  m_recent.UpdateRecentGroupLabel(1002, 79);  // no entry: nothing changes
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(m_recent.Records()[1].m_nChatId, 77);
  EXPECT_NE(m_recent.Records()[1].m_strTitle, before);
  EXPECT_TRUE(m_recent.Records()[1].m_strTitle.endsWith(u"(4人)"_qs));
  EXPECT_TRUE(m_recent.Records()[0].m_strTitle.endsWith(u"(2人)"_qs));
  // The row takes the new title as well: the next sign-in shows it.
  EXPECT_EQ(QueryText(u"SELECT title FROM recent_chat WHERE chatid=77"_qs),
            m_recent.Records()[1].m_strTitle);
  CRecentList restarted(m_store);
  restarted.Build();
  ASSERT_EQ(restarted.Records().size(), 2u);
  EXPECT_EQ(restarted.Records()[1].m_strTitle, m_recent.Records()[1].m_strTitle);
}

// Signed in again, stored messages of a three-person conversation are recorded before the
// organisation has arrived (the cache is empty): its members are counted from the contact
// table, and the title holds across the restart.
TEST_F(RecentList, AConversationsCountHoldsBeforeTheOrganisationArrives) {
  AddPersons(1002, 2);
  AddContact({.id = 1001, .nickname = u"alice"_qs});
  ASSERT_TRUE(RecentGroupStore::Save(m_store, {1001, 1002}, 1001, 77, {}));
  ASSERT_TRUE(m_recent.RecordRecentMessage(1, 1002, 1001, 77, 100, u"hi"_qs));
  ASSERT_EQ(m_recent.Records().size(), 1u);
  EXPECT_EQ(m_recent.Records()[0].m_strTitle, u"alice(3人)"_qs);
  CRecentList restarted(m_store);
  restarted.Build();
  ASSERT_EQ(restarted.Records().size(), 1u);
  EXPECT_EQ(restarted.Records()[0].m_strTitle, u"alice(3人)"_qs);
  // The cache filled later counts the same people once each.
  ASSERT_TRUE(m_store.Rebuild());
  EXPECT_EQ(restarted.MultiPersonTitle(1001, 77), u"alice(3人)"_qs);
}
