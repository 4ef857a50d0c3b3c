/*
 * Reads one kind of group from its local table into memory, lets the caller reorder the entries
 * there, and turns their final positions into stored order numbers and a server request. The row
 * of kKinds picked by m_kind supplies the database, both SQL statements and the log source, so the
 * two kinds share one path until Save picks the sender. Moves change m_entries in memory; the
 * table keeps its old order until Save. Load has to run first, because Save takes both the row ids
 * and the new numbers from that list.
 */
#include "contactviews/dialogs/GroupOrderModel.h"

#include "ContactGroupStore.h"
#include "CustomGroupRequests.h"
#include "FriendGroupRecords.h"
#include "FriendRequests.h"
#include "Log.h"
#include "Sqlite.h"
#include "UserFolders.h"
#include "contactviews/dialogs/OrderMoves.h"

namespace {

// Request 180 carries a mode before its entries; an order change is mode 0.
constexpr std::uint32_t kOrderMode = 0;

// GroupOrderKindOf picks a row by position and does not look at its kind field, so friend groups
// must stay first and contact groups second.
constexpr GroupOrderKindTable kKinds[] = {
    {GroupOrderKind::FriendGroups, true, u"SELECT * FROM grouping order by orderid asc",
     u"update grouping set orderid=? where id=?", "SubFrames/FriendGroupOrderDlg", 0},
    {GroupOrderKind::ContactGroups, false, u"SELECT * FROM customgroup order by orderid asc",
     u"update customgroup set orderid=?,update_time=0 where id=?", "SubFrames/GroupOrderDlg", 2},
};

QString DatabaseOf(const GroupOrderKindTable& kind) {
  return kind.mainDatabase ? UserFolders::MainDbPath() : UserFolders::UserDbPath();
}

}  // namespace

const GroupOrderKindTable& GroupOrderKindOf(GroupOrderKind kind) {
  return kKinds[kind == GroupOrderKind::FriendGroups ? 0 : 1];
}

bool GroupOrderModel::Load() {
  m_entries.clear();
  const GroupOrderKindTable& kind = GroupOrderKindOf(m_kind);
  CSqlite db;
  if (db.Open(DatabaseOf(kind)) != 0 || db.ExecuteQuery(QString::fromUtf16(kind.load)) != 0) {
    LogError(kind.logSource, __LINE__, u"%s\r\n", db.GetErrorMessage());
    return false;
  }
  const int id = db.GetColumnIndex(u"id");
  const int name = db.GetColumnIndex(u"name");
  const int sid = db.GetColumnIndex(u"sid");
  // Zero means success here as it does for Open and ExecuteQuery; any other result ends the loop
  // and keeps the rows read so far.
  while (db.NextRow() == 0) {
    GroupOrderEntry entry;
    entry.id = db.GetIntAt(id);
    entry.name = db.GetTextAt(name);
    // A negative index means there is no such column to read, and entry.sid keeps its default of
    // 0.
    if (sid >= 0) entry.sid = db.GetIntAt(sid);
    m_entries.push_back(std::move(entry));
  }
  return true;
}

int GroupOrderModel::MoveAfter(int index, int target) {
  return MoveEntryAfter(m_entries, index, target);
}

int GroupOrderModel::MoveBefore(int index, int target) {
  return MoveEntryBefore(m_entries, index, target);
}

bool GroupOrderModel::Save() const {
  const GroupOrderKindTable& kind = GroupOrderKindOf(m_kind);
  {
    // The inner block destroys the database object before the send functions run; the
    // contact-group one goes back to the group store for its records.
    CSqlite db;
    if (db.Open(DatabaseOf(kind)) != 0) {
      LogError(kind.logSource, __LINE__, u"%s\r\n", db.GetErrorMessage());
      return false;
    }
    const QString save = QString::fromUtf16(kind.save);
    // Position decides the number: ids 7, 3, 9 shown in that order are stored as 1, 2, 3, whatever
    // gaps the column had before.
    for (int i = 0; i < Count(); ++i) {
      // A failed statement is logged by the database layer; the others still run.
      (void)db.Execute(save, {i + 1, m_entries[i].id});
    }
  }
  if (m_kind == GroupOrderKind::FriendGroups) {
    SendFriendGroupOrder();
  } else {
    SendContactGroupOrder();
  }
  return true;
}

void GroupOrderModel::SendFriendGroupOrder() const {
  std::vector<FriendGroupChange> changes;
  for (int i = 0; i < Count(); ++i) {
    FriendGroupChange change;
    change.groupId = static_cast<std::uint32_t>(m_entries[i].sid);
    change.name = m_entries[i].name;
    change.orderId = static_cast<std::uint32_t>(i + 1);
    changes.push_back(std::move(change));
  }
  if (!changes.empty()) UpdateFriendGroups(kOrderMode, changes);
}

void GroupOrderModel::SendContactGroupOrder() const {
  std::vector<ContactGroupRecord> groups;
  for (int i = 0; i < Count(); ++i) {
    ContactGroupRecord group;
    // A group the store does not return is left out, but the numbering still follows the list:
    // without the second of three, the others are sent as 1 and 3.
    if (!ContactGroupStore::GetById(m_entries[i].id, group)) continue;
    group.orderid = static_cast<std::uint32_t>(i + 1);
    // Keeps the record sent in step with the update_time=0 that the save statement writes.
    group.update_time = 0;
    groups.push_back(std::move(group));
  }
  UpdateCustomGroups(groups);
}
