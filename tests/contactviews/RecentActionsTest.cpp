// Acting on an entry of the recent-conversations list: which conversation window, history,
// card, mail or list each kind of entry reaches for each action, and removing entries.

#include <gtest/gtest.h>

#include "ChatWindows.h"
#include "ConnectionValues.h"
#include "ContactDirectory.h"
#include "ContactSettings.h"
#include "ContactStatements.h"
#include "ContactStore.h"
#include "ConversationActionCalls.h"
#include "FakeChatDlgs.h"
#include "PendingNotices.h"
#include "PublicGroupList.h"
#include "RecentActions.h"
#include "RecentList.h"
#include "RecordingPaneDialogs.h"
#include "SignedInAccount.h"
#include "UserFolders.h"

namespace {

constexpr std::int32_t kOwn = 1001;

// Writes down what reaches the other subsystems' windows.
class RecordingActions : public ConversationActionCalls {
 public:
  RecordingActions() { Register(this); }
  ~RecordingActions() override { Register(nullptr); }
  void OpenHistory(std::int32_t id, bool group) override {
    calls << QStringLiteral("history %1 %2").arg(id).arg(group ? 1 : 0);
  }
  void ShowContactCard(std::int32_t id) override { calls << QStringLiteral("card %1").arg(id); }
  void MailToContacts(const std::vector<std::int32_t>& ids) override {
    calls << QStringLiteral("mail ") + Join(ids);
  }
  void OpenBroadcastComposer(const std::vector<std::int32_t>& ids) override {
    calls << QStringLiteral("broadcast ") + Join(ids);
  }
  void OpenMessageList(int kind) override { calls << QStringLiteral("list %1").arg(kind); }
  void OpenGroupCheckList() override { calls << QStringLiteral("check list"); }
  void OpenMessageManager() override { calls << QStringLiteral("manager"); }
  static QString Join(const std::vector<std::int32_t>& ids) {
    QStringList texts;
    for (const std::int32_t id : ids)
      texts << QString::number(id);
    return texts.join(u',');
  }
  QStringList calls;
};

ContactInfo Person(std::int32_t id, std::int32_t state) {
  ContactInfo info;
  info.m_nId = id;
  info.m_nType = 2;
  info.m_strName = QStringLiteral("P%1").arg(id);
  info.m_nState = state;
  return info;
}

class RecentActionsTest : public ::testing::Test {
 protected:
  RecentActionsTest() {
    OwnUserId = kOwn;
    m_store.OwnRecord() = Person(kOwn, 2);
    for (std::int32_t id : {1002, 1003, 1004})
      m_store.PutCached(Person(id, 2));
    ContactDirectory::Register(&m_store);
    const QString main = UserFolders::MainDbPath();
    ExecuteSqlOnFile(QStringLiteral("INSERT INTO recentgroup(createid,chatid,name,member,"
                                    "updatetime) VALUES(1002,5000,'m','1001,1002,1003',1)"),
                     main);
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
    m_actions.SetChatWindows(&m_windows);
    m_actions.SetPublicGroups(&m_groups);
  }
  ~RecentActionsTest() override {
    ContactDirectory::Register(nullptr);
    OwnUserId = 0;
  }
  QStringList TakeCalls() {
    QStringList calls = m_recorded.calls + m_chat.calls;
    m_recorded.calls.clear();
    m_chat.calls.clear();
    return calls;
  }

  SignedInAccount m_account;
  CContactStore m_store;
  RecordingPaneDialogs m_dialogs;
  RecordingActions m_recorded;
  FakeChatDlgs m_chat;
  PendingNotices m_pending;
  ChatWindows m_windows{m_pending, [] { return kOwn; }, [] { return std::int64_t{5}; }};
  CRecentList m_recent{m_store};
  CPublicGroupList m_groups{m_store, m_dialogs};
  CRecentActions m_actions{m_recent, m_store, m_dialogs};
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
  const Case cases[] = {
      {"open a person", person, 0, true, {"create 1", "focus 1", "key 1"}},
      {"send a person a file", person, 1, true, {"show 1", "front 1", "files 1"}},
      {"broadcast to a person", person, 2, false, {}},
      {"mail a person", person, 3, true, {"mail 1002"}},
      {"a person's history", person, 4, true, {"history 1002 0"}},
      {"a person's card", person, 5, true, {"card 1002"}},
      {"open a conversation", multi, 0, true, {"create 2", "focus 2", "front 2", "key 2"}},
      {"broadcast to a conversation", multi, 2, true, {"broadcast 1002,1003"}},
      {"mail a conversation", multi, 3, true, {"mail 1001,1002,1003"}},
      {"a conversation's history", multi, 4, true, {"history 77 1"}},
      {"a conversation's card", multi, 5, false, {}},
      {"send a group a file", group, 1, true, {"create 3", "front 3", "key 3", "files 3"}},
      {"broadcast to a group", group, 2, true, {"broadcast 1004"}},
      {"a group's history", group, 4, true, {"history 88 1"}},
      {"a group that is not stored", unknownGroup, 0, false, {}},
      {"open the broadcasts", {.m_nType = 3}, 0, true, {"list 0"}},
      {"mail the system messages", {.m_nType = 4}, 3, false, {}},
      {"open the friend verification", {.m_nType = 5}, 0, true, {"list 2"}},
      {"open a group verification", {.m_nType = 9}, 4, true, {"check list"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(m_actions.ActOnRecentEntry(c.action, c.entry, true), c.acted);
    EXPECT_EQ(TakeCalls(), c.calls);
  }
  // A group without a history says so.
  EXPECT_FALSE(m_actions.ActOnRecentEntry(4, unknownGroup, true));
  EXPECT_EQ(m_dialogs.TakeShown(), QStringList{QStringLiteral("提示|该群没有聊天记录！")});
}

TEST_F(RecentActionsTest, TheMoreRowAndRemovingEntries) {
  for (std::uint32_t i = 0; i < 60; ++i)
    ASSERT_TRUE(m_recent.RecordRecentMessage(0, 2000 + static_cast<std::int32_t>(i), 0, 0, 100 + i,
                                             QStringLiteral("m%1").arg(i)));
  EXPECT_EQ(m_recent.ShowCount(), 50);
  int changes = 0;
  m_recent.SetChanged([&] { ++changes; });
  const RecentChatRecord more{.m_nType = kRecentMoreRow};
  // Given by its caller the "more" row shows 20 more; selected it opens the message manager.
  EXPECT_TRUE(m_actions.ActOnRecentEntry(0, more, false));
  EXPECT_EQ(m_recent.ShowCount(), 60);
  EXPECT_FALSE(m_actions.ActOnRecentEntry(3, more, false));
  EXPECT_TRUE(m_actions.ActOnRecentEntry(0, more, true));
  EXPECT_EQ(TakeCalls(), QStringList{QStringLiteral("manager")});
  // Removing an entry takes it out of the list and the table and shows one fewer.
  const RecentChatRecord newest = m_recent.Records().front();
  EXPECT_TRUE(m_actions.ActOnRecentEntry(6, newest, true));
  EXPECT_EQ(m_recent.Records().size(), 59u);
  EXPECT_EQ(m_recent.ShowCount(), 59);
  EXPECT_EQ(m_recent.Records().front().m_nFromId, 2058);
  EXPECT_FALSE(m_actions.ActOnRecentEntry(6, newest, true));
  EXPECT_GE(changes, 2);
  CRecentList reread(m_store);
  reread.Build();
  EXPECT_EQ(reread.Records().size(), 59u);
}
