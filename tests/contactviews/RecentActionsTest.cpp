// Acting on an entry of the recent-conversations list: which conversation window, history,
// card, mail or list each kind of entry reaches for each action, and removing entries.

#include <gtest/gtest.h>

#include "ConnectionValues.h"
#include "ContactDirectory.h"
#include "ContactSettings.h"
#include "ContactStatements.h"
#include "ContactStore.h"
#include "ContactViewsTestSupport.h"
#include "RecentList.h"
#include "RecordingGroupPaneHost.h"
#include "RecordingPaneDialogs.h"
#include "SignedInAccount.h"
#include "UserFolders.h"
#include "contactviews/panes/RecentActions.h"

namespace {

// The signed-in user's id. It is a member of both the conversation and the group below, which
// shows that a broadcast leaves the user out while a mail to the conversation keeps them in.
constexpr std::int32_t kOwn = 1001;

class RecentActionsTest : public ::testing::Test {
 protected:
  RecentActionsTest() {
    OwnUserId = kOwn;
    m_store.OwnRecord() = Person(kOwn, QStringLiteral("P%1").arg(kOwn), 2);
    for (std::int32_t id : {1002, 1003, 1004})
      m_store.PutCached(Person(id, QStringLiteral("P%1").arg(id), 2));
    ContactDirectory::Register(&m_store);
    const QString main = UserFolders::MainDbPath();
    // Conversation 5000, created by 1002, gets its member list from this row. The entries in the
    // tests carry only the two ids, so the "1001,1002,1003" in the expected calls comes from here.
    ExecuteSqlOnFile(QStringLiteral("INSERT INTO recentgroup(createid,chatid,name,member,"
                                    "updatetime) VALUES(1002,5000,'m','1001,1002,1003',1)"),
                     main);
    // Histories are opened by the id of a multilog row: creator 1002 with chat 5000 leads to 77,
    // and creator 0 with chat 10001 leads to 88. Group 10002 has no row, which is the case for the
    // notice about a missing history.
    ExecuteSqlOnFile(
        QStringLiteral("INSERT INTO multilog(id,create_id,chat_id) VALUES(77,1002,5000)"), main);
    ExecuteSqlOnFile(
        QStringLiteral("INSERT INTO multilog(id,create_id,chat_id) VALUES(88,0,10001)"), main);
    PublicGroupInfo group;
    group.sid = 10001;
    group.name = QStringLiteral("G");
    group.master = kOwn;
    group.member = QStringLiteral("1001,1004");
    group.is_del = 1;
    InsertPublicGroup(group);
  }
  // This body runs before the members are destroyed, so the directory no longer points at m_store
  // when the store goes away.
  ~RecentActionsTest() override {
    ContactDirectory::Register(nullptr);
    OwnUserId = 0;
  }
  QStringList TakeCalls() { return m_host.TakeCalls(); }

  SignedInAccount m_account;
  // The store has to come before m_recent and m_actions, which are built on it, and so it is also
  // destroyed after them.
  CContactStore m_store;
  RecordingPaneDialogs m_dialogs;
  RecordingGroupPaneHost m_host;
  CRecentList m_recent{m_store};
  CRecentActions m_actions{m_recent, m_store, m_dialogs, m_host};
};

}  // namespace

TEST_F(RecentActionsTest, EachKindOfEntryReachesItsWindows) {
  const RecentChatRecord person{.m_nType = 0, .m_nFromId = 1002};
  const RecentChatRecord multi{.m_nType = 1, .m_nCreateId = 1002, .m_nChatId = 5000};
  const RecentChatRecord group{.m_nType = 2, .m_nChatId = 10001};
  const RecentChatRecord unknownGroup{.m_nType = 2, .m_nChatId = 10002};
  struct Case {
    const char* what;
    RecentChatRecord entry;
    int action;
    bool acted;
    QStringList calls;
  };
  // Each case gives the action number, whether it was carried out, and the exact calls expected. A
  // refused action must leave no call: broadcasting to a single person returns false with an empty
  // list.
  const Case cases[] = {
      {"open a person", person, 0, true, {"chat 1002 0"}},
      {"send a person a file", person, 1, true, {"chat 1002 1"}},
      {"broadcast to a person", person, 2, false, {}},
      {"mail a person", person, 3, true, {"mail 1002"}},
      {"a person's history", person, 4, true, {"history 1002 0"}},
      {"a person's card", person, 5, true, {"card 1002"}},
      {"open a conversation", multi, 0, true, {"group 1002 5000 1001,1002,1003 0"}},
      {"broadcast to a conversation", multi, 2, true, {"broadcast 1002,1003"}},
      {"mail a conversation", multi, 3, true, {"mail 1001,1002,1003"}},
      {"a conversation's history", multi, 4, true, {"history 77 1"}},
      {"a conversation's card", multi, 5, false, {}},
      {"send a group a file", group, 1, true, {"group 0 10001 1001,1004 1"}},
      {"broadcast to a group", group, 2, true, {"broadcast 1004"}},
      {"a group's history", group, 4, true, {"history 88 1"}},
      {"a group that is not stored", unknownGroup, 0, false, {}},
      {"open the broadcasts", {.m_nType = 3}, 0, true, {"list 0"}},
      {"mail the system messages", {.m_nType = 4}, 3, false, {}},
      {"open the friend verification",
       {.m_nType = 5},
       0,
       true,
       {"list 2", "unread 好友验证消息 0"}},
      {"open a group verification", {.m_nType = 9}, 4, true, {"unread 群验证消息 1", "check list"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(m_actions.ActOnRecentEntry(c.action, c.entry, true), c.acted);
    // Taking the calls also clears them, so each case is compared with its own calls only.
    EXPECT_EQ(TakeCalls(), c.calls);
  }
  // A group without a history says so.
  EXPECT_FALSE(m_actions.ActOnRecentEntry(4, unknownGroup, true));
  EXPECT_EQ(m_dialogs.TakeShown(), QStringList{QStringLiteral("提示|该群没有聊天记录！")});
}

TEST_F(RecentActionsTest, TheMoreRowAndRemovingEntries) {
  // Sixty different senders, 2000 to 2059, with rising times make sixty separate entries, the
  // newest from 2059. That is more than the 50 shown at first, so there is something left for the
  // "more" row to reveal.
  for (std::uint32_t i = 0; i < 60; ++i)
    ASSERT_TRUE(m_recent.RecordRecentMessage(0, 2000 + static_cast<std::int32_t>(i), 0, 0, 100 + i,
                                             QStringLiteral("m%1").arg(i)));
  EXPECT_EQ(m_recent.ShowCount(), 50);
  int changes = 0;
  m_recent.SetChanged([&] { ++changes; });
  const RecentChatRecord more{.m_nType = kRecentMoreRow};
  // Given by its caller the "more" row shows 20 more; selected it opens the message manager.
  EXPECT_TRUE(m_actions.ActOnRecentEntry(0, more, false));
  // Twenty more than 50 would be 70, but only 60 entries exist, so the count stops at 60.
  EXPECT_EQ(m_recent.ShowCount(), 60);
  EXPECT_FALSE(m_actions.ActOnRecentEntry(3, more, false));
  EXPECT_TRUE(m_actions.ActOnRecentEntry(0, more, true));
  EXPECT_EQ(TakeCalls(), QStringList{QStringLiteral("manager")});
  // Removing an entry takes it out of the list and the table and shows one fewer.
  const RecentChatRecord newest = m_recent.Records().front();
  EXPECT_TRUE(m_actions.ActOnRecentEntry(6, newest, true));
  EXPECT_EQ(m_recent.Records().size(), 59u);
  EXPECT_EQ(m_recent.ShowCount(), 59);
  // Sender 2059 is gone, so 2058 is now the newest.
  EXPECT_EQ(m_recent.Records().front().m_nFromId, 2058);
  // The entry is no longer in the list, so removing it again reports false.
  EXPECT_FALSE(m_actions.ActOnRecentEntry(6, newest, true));
  EXPECT_GE(changes, 2);
  // A second list built from the table shows that the removal reached the database and not only
  // the list in memory.
  CRecentList reread(m_store);
  reread.Build();
  EXPECT_EQ(reread.Records().size(), 59u);
}
