/*
 * Shows the user's friends as a two-level tree, with friend groups as root rows and persons below
 * them. Fill reads the groups, the group of each contact and the friend ids, then places each
 * friend under the row whose record has its group's server id, or else under the default group,
 * server id 0. Insert, rename and remove change single groups of the filled tree. Menu leaves the
 * move targets in m_moveGroups and OnCommand reads a move command as an index into them, so Menu
 * has to run before a move.
 */
#include "contactviews/panes/FriendGroupList.h"

#include <algorithm>
#include <unordered_map>

#include "ContactListFunctions.h"
#include "ContactStore.h"
#include "FriendPendingState.h"
#include "FriendRequests.h"
#include "Log.h"
#include "Sqlite.h"
#include "UserFolders.h"
#include "contactviews/dialogs/PanePromptDialogs.h"
#include "contactviews/panes/FriendGroupCommands.h"
#include "contactviews/panes/FriendList.h"
#include "contactviews/panes/OrganisationMenus.h"
#include "contactviews/panes/PaneMenuBlocks.h"
#include "contactviews/panes/UserListDlg.h"
#include "contactviews/trees/TreeItems.h"

using namespace PaneCommand;

namespace {

constexpr std::int32_t kLocalIdGap = 5000;

// The friend group of each contact that has one (contact.groupingsid).
std::unordered_map<std::int32_t, std::int32_t> LoadContactGroups() {
  // On a failed read the map stays empty, and Fill then puts the friends in the default group.
  std::unordered_map<std::int32_t, std::int32_t> groups;
  CSqlite db;
  if (db.Open(UserFolders::MainDbPath()) != 0 ||
      db.ExecuteQuery(QStringLiteral("select id,groupingsid from contact where groupingsid>0")) !=
          0) {
    LogError(__FILE__, __LINE__, u"%s\r\n", db.GetErrorMessage());
    return groups;
  }
  while (db.NextRow() == 0)
    groups.emplace(db.GetIntAt(0), db.GetIntAt(1));
  return groups;
}

// The friend groups of the table in their order (a stable sort keeps equal orders as stored).
std::vector<FriendGroupRow> LoadOrderedGroups() {
  std::vector<FriendGroupRow> rows;
  CFriendGroupCommands::LoadAll(rows);
  std::stable_sort(rows.begin(), rows.end(), [](const FriendGroupRow& a, const FriendGroupRow& b) {
    return a.orderid < b.orderid;
  });
  return rows;
}

}  // namespace

std::int32_t FriendGroupList::NextLocalContactId() {
  // The table is read once, while m_nextLocalId is -1; later calls count up. With a largest
  // contact id of 1200 the first group row gets 6200 and the next 6201, so contact ids up to 6199
  // do not collide with them. If the read fails, counting starts at 5000.
  if (m_nextLocalId != -1) return ++m_nextLocalId;
  std::int32_t largest = 0;
  CSqlite db;
  if (db.Open(UserFolders::MainDbPath()) == 0 &&
      db.ExecuteQuery(QStringLiteral("select max(id) as id from contact")) == 0) {
    if (db.NextRow() == 0) largest = db.GetIntAt(0);
  } else {
    LogError(__FILE__, __LINE__, u"%s\r\n", db.GetErrorMessage());
  }
  m_nextLocalId = largest + kLocalIdGap;
  return m_nextLocalId;
}

HTREEITEM FriendGroupList::AppendGroupRow(std::int32_t sid, const QString& name) {
  CUserList& list = m_pane.List();
  const HTREEITEM item = list.InsertItem(HTREEITEM{}, CTreeItems::kLast, name, false);
  if (item == HTREEITEM{}) return item;
  ContactInfo record;
  record.m_nId = NextLocalContactId();
  record.m_nParentId = 0;
  record.m_nType = 1;
  record.m_strAccount = QStringLiteral("friendgroup");
  record.m_strName = name;
  // The server id is the key FindGroup searches by; m_nId is a local row id.
  record.m_nReserved2 = sid;
  m_pane.AttachRecord(item, record);
  return item;
}

HTREEITEM FriendGroupList::FindGroup(std::int32_t sid) const {
  const CUserList& list = m_pane.List();
  for (HTREEITEM item = list.GetRootItem(); item != HTREEITEM{};
       item = list.GetNextSiblingItem(item)) {
    const ContactInfo* record = list.GetItemContact(item);
    if (record && record->m_nType == 1 && record->m_nReserved2 == sid) return item;
  }
  return HTREEITEM{};
}

void FriendGroupList::Fill() {
  AppendGroupRow(0, QString::fromUtf16(kDefaultGroupName));
  for (const FriendGroupRow& row : LoadOrderedGroups()) {
    // Server id 0 belongs to the default row made above, and a repeated id gets no second row.
    if (row.sid != 0 && FindGroup(row.sid) == HTREEITEM{}) AppendGroupRow(row.sid, row.name);
  }
  const std::unordered_map<std::int32_t, std::int32_t> groupOf = LoadContactGroups();
  std::vector<ContactInfo> friends;
  for (std::int32_t id : LoadFriendIds()) {
    ContactInfo info;
    m_pane.Store().GetContactInfo(id, info, true);
    if (info.m_nId == -1) {  // not in the contact table: shown under the id
      info.m_nId = id;
      // MoveCaretFriend acts only on records of type 2.
      info.m_nType = 2;
    }
    const auto group = groupOf.find(id);
    info.m_nReserved2 = group == groupOf.end() ? 0 : group->second;
    friends.push_back(std::move(info));
  }
  // Sorted before insertion: rows are appended at the end of their group, so this order is the one
  // seen within each group.
  SortContactsByPresence(friends);
  CUserList& list = m_pane.List();
  for (ContactInfo& person : friends) {
    HTREEITEM parent = FindGroup(person.m_nReserved2);
    if (parent == HTREEITEM{}) {
      // A friend in group 9, when no row has server id 9, goes to the default group. The record is
      // set to 0 as well, because Menu uses that value to leave out the friend's present group.
      person.m_nReserved2 = 0;
      parent = FindGroup(0);
    }
    if (parent == HTREEITEM{}) continue;
    person.m_nParentId = list.GetItemContact(parent)->m_nId;
    const HTREEITEM item = list.InsertItem(parent, CTreeItems::kLast, PersonRowText(person), true);
    if (item != HTREEITEM{}) m_pane.AttachRecord(item, person);
  }
}

HTREEITEM FriendGroupList::InsertFriendGroup(std::int32_t sid, const QString& name) {
  // A group already shown gets no second row, and the caller receives the null handle.
  if (FindGroup(sid) != HTREEITEM{}) return HTREEITEM{};
  const HTREEITEM item = AppendGroupRow(sid, name);
  m_pane.List().viewport()->update();
  return item;
}

bool FriendGroupList::RenameFriendGroup(std::int32_t sid, const QString& name) {
  const HTREEITEM item = FindGroup(sid);
  if (item == HTREEITEM{}) {
    LogError(__FILE__, __LINE__, u"hCurrentItem==NULL\r\n");
    return false;
  }
  CUserList& list = m_pane.List();
  list.SetItemText(item, name);
  // Text and record change together; a later rename looks the group up in the table by the
  // record's name.
  list.GetItemContact(item)->m_strName = name;
  list.viewport()->update();
  return true;
}

bool FriendGroupList::RemoveFriendGroup(std::int32_t sid) {
  const HTREEITEM item = FindGroup(sid);
  // The default group is refused, as it takes in the members of the groups that are removed.
  if (sid == 0 || item == HTREEITEM{}) {
    LogError(__FILE__, __LINE__, u"hCurrentItem==NULL\r\n");
    return false;
  }
  CUserList& list = m_pane.List();
  // Copied by value before RemoveItem, so the members can be added again once their rows are gone.
  // They go to the end of the default group in their old order, without a new sort by presence.
  std::vector<ContactInfo> members;
  for (HTREEITEM child = list.GetChildItem(item); child != HTREEITEM{};
       child = list.GetNextSiblingItem(child)) {
    if (const ContactInfo* record = list.GetItemContact(child)) members.push_back(*record);
  }
  m_pane.RemoveItem(item);
  for (ContactInfo& member : members)
    AddContactNode(std::move(member));
  list.viewport()->update();
  return true;
}

void FriendGroupList::AddContactNode(ContactInfo contact) {
  // The default group is made first at every fill; a pane emptied since gets it again.
  HTREEITEM parent = FindGroup(0);
  if (parent == HTREEITEM{}) parent = AppendGroupRow(0, QString::fromUtf16(kDefaultGroupName));
  if (parent == HTREEITEM{}) return;
  CUserList& list = m_pane.List();
  contact.m_nParentId = list.GetItemContact(parent)->m_nId;
  contact.m_nReserved2 = 0;
  const HTREEITEM item = list.InsertItem(parent, CTreeItems::kLast, PersonRowText(contact), true);
  if (item != HTREEITEM{}) m_pane.AttachRecord(item, contact);
}

PaneMenu FriendGroupList::Menu() {
  MenuState state = MenuStateOf(m_pane);
  m_moveGroups.clear();
  const ContactInfo* record = m_pane.GetSelectedRecord();
  if (state.caret == CaretKind::Person && record) {
    // The default group, then the table's groups; the friend's own group is left out.
    std::vector<MoveGroup> offered{{0, QString::fromUtf16(kDefaultGroupName)}};
    std::vector<FriendGroupRow> rows;
    CFriendGroupCommands::LoadAll(rows);
    for (const FriendGroupRow& row : rows)
      offered.push_back({row.sid, row.name});
    bool skipped = false;
    std::vector<QString> names;
    for (MoveGroup& group : offered) {
      // The names and m_moveGroups are filled in step so that positions match. With groups 0, 3
      // and 7 and a friend in 3, m_moveGroups holds 0 and 7, and kMoveToFriendGroup + 1 means
      // group 7.
      if (!skipped && group.sid == record->m_nReserved2) {
        skipped = true;
        continue;
      }
      names.push_back(group.name);
      m_moveGroups.push_back(std::move(group));
    }
    state.moveGroups = std::move(names);
  }
  return OrganisationMenu(state);
}

bool FriendGroupList::OnCommand(UINT id) {
  if (id == kDeleteFriendGroup) {
    const ContactInfo* record = m_pane.GetSelectedRecord();
    if (!record) {
      LogError(__FILE__, __LINE__, u"pData==NULL\r\n");
      return true;
    }
    PanePromptDialogs dialogs(&m_pane, m_pane.Host());
    CFriendGroupCommands commands(m_pane.Store(), dialogs);
    commands.DeleteFriendGroup(*record);
    return true;
  }
  // The lower bound comes first, since the unsigned difference would wrap for a smaller id. The
  // upper bound keeps MoveCaretFriend's index inside m_moveGroups.
  if (id >= kMoveToFriendGroup && id - kMoveToFriendGroup < m_moveGroups.size()) {
    MoveCaretFriend(id - kMoveToFriendGroup);
    return true;
  }
  return false;
}

void FriendGroupList::MoveCaretFriend(std::size_t index) {
  const ContactInfo* record = m_pane.GetSelectedRecord();
  if (!record || record->m_nType != 2) return;
  const auto group = static_cast<std::uint32_t>(m_moveGroups[index].sid);
  const auto contact = static_cast<std::uint32_t>(record->m_nId);
  const std::uint32_t sequence = MoveFriendsToGroup(group, {contact});
  // Sequence 0 leaves no pending entry. The tree row is not moved here; the entry only notes which
  // contact goes to which group.
  if (sequence != 0) FriendPendingState::Instance().pendingMoves[sequence] = {group, contact};
}
