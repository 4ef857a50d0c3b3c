// The group and recent panes' lists shown in the contact list control (offscreen): rows and
// texts, a change touching its group's rows only, and recent rows reused across messages.

#include <gtest/gtest.h>

#include "ContactStore.h"
#include "ProfileIni.h"
#include "RecentList.h"
#include "SignedInAccount.h"
#include "Sqlite.h"
#include "UserFolders.h"
#include "contactviews/trees/GroupTreeView.h"
#include "contactviews/trees/RecentTreeView.h"
#include "contactviews/trees/UserList.h"

namespace {

// Type 2 is fixed. The signature decides the row text: with "busy" Bob is shown as Bob(busy), and
// with an empty one Carol is shown by name alone.
ContactInfo Member(std::int32_t id, const QString& name, const QString& signature = {}) {
  ContactInfo info;
  info.m_nId = id;
  info.m_nType = 2;
  info.m_strName = name;
  info.m_strDescription = signature;
  return info;
}

GroupRows Group(std::int32_t id, const QString& name, std::vector<ContactInfo> members) {
  GroupRows rows;
  rows.group.m_nId = id;
  rows.group.m_strName = name;
  rows.members = std::move(members);
  return rows;
}

// An empty parent handle means the top level, any other handle means that row's direct children.
// The walk follows siblings until it gets an empty handle, so the texts come in row order and a
// group without members gives an empty list.
QStringList Texts(const CUserList& list, HTREEITEM parent) {
  QStringList texts;
  for (HTREEITEM item = parent == HTREEITEM{} ? list.GetRootItem() : list.GetChildItem(parent);
       item != HTREEITEM{}; item = list.GetNextSiblingItem(item))
    texts << list.GetItemText(item);
  return texts;
}

}  // namespace

TEST(GroupPaneViews, GroupsAndMembersAsRowsAndOneGroupChangedAlone) {
  CUserList list;
  CGroupTreeView view(list);
  std::vector<GroupRows> groups{
      Group(1, QStringLiteral("同事"),
            {Member(11, QStringLiteral("Bob"), QStringLiteral("busy")),
             Member(12, QStringLiteral("Carol"))}),
      Group(2, QStringLiteral("朋友"), {Member(21, QStringLiteral("Dave"))}),
  };
  view.ShowAll(groups);
  EXPECT_EQ(Texts(list, {}), (QStringList{QStringLiteral("同事"), QStringLiteral("朋友")}));
  const HTREEITEM first = list.GetRootItem();
  const HTREEITEM second = list.GetNextSiblingItem(first);
  EXPECT_EQ(Texts(list, first),
            (QStringList{QStringLiteral("Bob(busy)"), QStringLiteral("Carol")}));
  EXPECT_EQ(list.GetItemContact(first)->m_nId, 1);
  EXPECT_EQ(list.GetItemContact(list.GetChildItem(first))->m_nId, 11);

  // The second group loses its member and is renamed: the first group's rows stay as they were.
  list.Expand(second, true);
  // Kept for the check after the update: the same handle then shows that the row was left in
  // place, which equal texts alone would not tell.
  const HTREEITEM bob = list.GetChildItem(first);
  groups[1].group.m_strName = QStringLiteral("老朋友");
  groups[1].members.clear();
  // The second argument is a group id and not an index: id 2 is at index 1 here.
  view.ShowGroup(groups, 2);
  EXPECT_EQ(Texts(list, {}), (QStringList{QStringLiteral("同事"), QStringLiteral("老朋友")}));
  EXPECT_TRUE(Texts(list, second).isEmpty());
  EXPECT_EQ(list.GetChildItem(first), bob);
  // A new group is appended; a group gone from the list loses its rows.
  groups.push_back(Group(3, QStringLiteral("新"), {Member(31, QStringLiteral("Erin"))}));
  view.ShowGroup(groups, 3);
  groups.erase(groups.begin());
  // Id 1 is no longer in the vector, and that absence is what tells the view to remove the group's
  // rows.
  view.ShowGroup(groups, 1);
  EXPECT_EQ(Texts(list, {}), (QStringList{QStringLiteral("老朋友"), QStringLiteral("新")}));
  // Child rows count as well: two groups plus Erin, since the renamed group has no members left.
  EXPECT_EQ(list.GetCount(), 3);
}

TEST(GroupPaneViews, RecordedMessagesOrderTheRecentRowsAndAreStored) {
  SignedInAccount account;
  CContactStore store;
  store.OwnRecord().m_nId = 1001;
  CRecentList recent(store);
  recent.Build();
  CUserList list;
  list.m_nDrawMode = 2;
  CRecentTreeView view(list);
  // The list's change call redraws the view, so the messages below need no Show. The lambda refers
  // to locals that must outlive the recording.
  recent.SetChanged([&] { view.Show(recent); });
  // Times 100, 300 and 200 are recorded out of order, so the expected 1003, 0, 1002 can only come
  // from sorting by time, newest first.
  ASSERT_TRUE(recent.RecordRecentMessage(0, 1002, 0, 0, 100, QStringLiteral("first")));
  ASSERT_TRUE(recent.RecordRecentMessage(0, 1003, 0, 0, 300, QStringLiteral("second")));
  ASSERT_TRUE(recent.RecordRecentMessage(4, 0, 0, 0, 200, QStringLiteral("system")));
  std::vector<HTREEITEM> rows;
  for (HTREEITEM item = list.GetRootItem(); item != HTREEITEM{};
       item = list.GetNextSiblingItem(item))
    rows.push_back(item);
  ASSERT_EQ(rows.size(), 3u);
  std::vector<std::int32_t> order;
  for (const HTREEITEM row : rows)
    order.push_back(view.RecordOf(row)->m_nType == 4 ? 0 : view.RecordOf(row)->m_nFromId);
  EXPECT_EQ(order, (std::vector<std::int32_t>{1003, 0, 1002}));
  {
    CSqlite db;
    ASSERT_EQ(db.Open(UserFolders::MainDbPath()), 0);
    ASSERT_EQ(
        db.ExecuteQuery(QStringLiteral("select type,from_id,content from recent_chat order by "
                                       "last_time desc")),
        0);
    QStringList stored;
    while (db.NextRow() == 0)
      stored << QStringLiteral("%1 %2 %3")
                    .arg(db.GetIntAt(0))
                    .arg(db.GetIntAt(1))
                    .arg(db.GetTextAt(2));
    EXPECT_EQ(stored, (QStringList{QStringLiteral("0 1003 second"), QStringLiteral("4 0 system"),
                                   QStringLiteral("0 1002 first")}));
  }
  // A new message of the oldest conversation moves it up; the rows are reused, not rebuilt.
  ASSERT_TRUE(recent.RecordRecentMessage(0, 1002, 0, 0, 400, QStringLiteral("third")));
  // Time 400 puts 1002 first. rows[0] showed 1003 until now, so a handle belongs to a position and
  // not to a conversation.
  EXPECT_EQ(list.GetRootItem(), rows[0]);
  EXPECT_EQ(view.RecordOf(rows[0])->m_nFromId, 1002);
  EXPECT_EQ(view.RecordOf(rows[0])->m_strContent, QStringLiteral("third"));
  EXPECT_EQ(list.GetCount(), 3);
  // Fewer shown than kept: the last row is the "more" row.
  ProfileIni::WriteString(UserFolders::UserFolder() + u"/setup.ini"_qs, u"RecentChatList"_qs,
                          u"NUM"_qs, u"1"_qs);
  // Nothing is recorded in this second list, so its entries come from what was stored. With NUM at
  // 1, the three conversations give one row plus the kRecentMoreRow row.
  CRecentList reread(store);
  reread.Build();
  view.Show(reread);
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(view.RecordOf(list.GetNextSiblingItem(list.GetRootItem()))->m_nType, kRecentMoreRow);
}
