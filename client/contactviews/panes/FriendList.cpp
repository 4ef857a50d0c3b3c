/*
 * Builds the flat friend rows from two sources: the friend table decides who is listed, the
 * contact store supplies each person's record. Fill sorts the records by name and hands them to
 * ResyncItems, which fits the rows already at the top level to the new order.
 */
#include "contactviews/panes/FriendList.h"

#include <algorithm>

#include "ContactStore.h"
#include "Log.h"
#include "Sqlite.h"
#include "UserFolders.h"
#include "contactviews/panes/OrganisationMenus.h"
#include "contactviews/panes/UserListDlg.h"
#include "contactviews/trees/ItemResync.h"

std::vector<std::int32_t> LoadFriendIds() {
  std::vector<std::int32_t> ids;
  CSqlite db;
  if (db.Open(UserFolders::MainDbPath()) != 0) return ids;
  if (db.ExecuteQuery(QStringLiteral("select * from friend where state=1;")) != 0) {
    LogError(__FILE__, __LINE__, db.GetErrorMessage());
    return ids;
  }
  while (db.NextRow() == 0)
    ids.push_back(db.GetInt(QStringLiteral("friendid")));
  return ids;
}

void FriendList::Fill() {
  std::vector<ContactInfo> friends;
  for (std::int32_t id : LoadFriendIds()) {
    ContactInfo info;
    m_pane.Store().GetContactInfo(id, info, true);
    // An id still at -1 means the store had no such contact. The id and type 2 are set so that the
    // row counts as a person in the menus.
    if (info.m_nId == -1) {
      info.m_nId = id;
      info.m_nType = 2;
    }
    friends.push_back(std::move(info));
  }
  std::stable_sort(friends.begin(), friends.end(), [](const ContactInfo& a, const ContactInfo& b) {
    return a.m_strName.localeAwareCompare(b.m_strName) < 0;
  });
  // These pointers refer into friends, which must not change until ResyncItems has returned.
  std::vector<const ContactInfo*> rows;
  rows.reserve(friends.size());
  for (const ContactInfo& info : friends)
    rows.push_back(&info);
  ResyncItems(m_pane, HTREEITEM{}, ChildItems(m_pane, HTREEITEM{}), rows,
              [](const ContactInfo& person) { return person.m_strName; });
}

PaneMenu FriendList::Menu() {
  return FriendMenu(MenuStateOf(m_pane));
}
