/*
 * Applies the server's friend and friend-group messages to the main database and tells the caller,
 * through the returned outcome, what changed. OnGroupingSync takes the posted record and passes it
 * to the handler for its sub code; each handler opens a connection of its own for that one
 * message. Answers to requests sent from here carry a sequence number, by which the operation kept
 * in the store is found again for the name or ids it holds. An outcome's change fields are filled
 * only after the database accepted the write, so a default outcome means there is nothing to show.
 */
#include "FriendSync.h"

#include <unordered_map>

#include "ConnectionMessages.h"
#include "ContactRequests.h"
#include "ContactStatements.h"
#include "ContactStore.h"
#include "CopyFields.h"
#include "FriendRoutines.h"
#include "Log.h"
#include "PostQueue.h"
#include "ResultTexts.h"
#include "SqlTransaction.h"
#include "UserFolders.h"

namespace {

// The failures of the answers to a friend group's creation and renaming.
constexpr ResultText kGroupAddFailures[] = {{1, u"分组已存在\r\n"}};
constexpr ResultText kGroupRenameFailures[] = {{2, u"修改分组失败，执行失败"},
                                               {3, u"修改分组失败，分组名不存在"}};

// Reads two bytes with the high one first: 0x01 0x02 gives 258. The size is tested before
// indexing, so a copy that ends before offset + 2 gives 0 instead of a read past its end.
std::uint16_t CopyU16At(const PacketCopy& copy, std::size_t offset) {
  return copy.bytes.size() >= offset + 2
             ? static_cast<std::uint16_t>(copy.bytes[offset] << 8 | copy.bytes[offset + 1])
             : 0;
}

bool OpenMain(CSqlite& db) {
  if (db.Open(UserFolders::MainDbPath()) == 0) return true;
  LogError(__FILE__, __LINE__, u"%s\r\n", db.GetErrorMessage());
  return false;
}

// Removes a friend group's row; its friends go back to the default group.
bool DeleteGroupRow(CSqlite& db, std::uint32_t sid) {
  // Both statements stand or fall together: if either fails, the && chain stops before Commit and
  // the transaction is rolled back as it goes out of scope. Otherwise friends could be left
  // pointing at a group whose row is gone.
  SqlTransaction transaction(db);
  return db.Execute(QStringLiteral("DELETE FROM grouping WHERE sid=?"), {sid}) == 0 &&
         db.Execute(QStringLiteral("UPDATE contact SET groupingsid=0 WHERE groupingsid=?"),
                    {sid}) == 0 &&
         transaction.Commit();
}

}  // namespace

CFriendSync::CFriendSync(CContactStore& store) : m_store(store) {}

// The pointer leads into the store's own map, so it is good only while that entry stays there; the
// entry is not removed here. Null, already logged, means no operation is kept under the sequence
// number.
const FriendGroupInfo* CFriendSync::FindPending(std::uint32_t sequence) const {
  const auto found = m_store.PendingFriendGroups().find(sequence);
  if (found != m_store.PendingFriendGroups().end()) return &found->second;
  LogError(__FILE__, __LINE__, u"记录已经不存在了！！");
  return nullptr;
}

CFriendSync::Outcome CFriendSync::OnGroupListed(std::unique_ptr<FriendGroupRecord> group) {
  Outcome outcome;
  CSqlite db;
  if (!group || !OpenMain(db)) return outcome;
  // A listed group can also be a notice of deletion, told by this flag. A group with no row here
  // still counts as applied, since deleting nothing is no SQL error.
  if (group->reserved == kFriendGroupDeletedFlag) {
    outcome.applied = DeleteGroupRow(db, group->groupId);
    if (outcome.applied) {
      outcome.groupChange = GroupChange::Deleted;
      outcome.groupSid = static_cast<std::int32_t>(group->groupId);
    }
    return outcome;
  }
  // Stays -1 when no row has this server id, which selects the insert below; a row found is
  // updated in place, so the same group listed twice does not get a second row.
  std::int64_t localId = -1;
  if (db.ExecuteQuery(QStringLiteral("select id from grouping where sid=?;"), {group->groupId}) ==
          0 &&
      db.NextRow() == 0) {
    localId = db.GetInt64At(0);
  }
  db.Finalize();
  int rc = 0;
  if (localId >= 0) {
    rc =
        db.Execute(QStringLiteral("update grouping set name=?,orderid=?,update_time=? where id=?;"),
                   {group->name, group->orderId, group->updateTime, localId});
  } else {
    // A group first learned from the server has no pc_id yet, so it takes the one after the
    // largest stored: 8 when that is 7. An update leaves the existing pc_id alone.
    const std::int64_t pcId = GetGroupingMaxPcId(UserFolders::MainDbPath()) + 1;
    rc = db.Execute(QStringLiteral("INSERT INTO grouping(sid,pc_id,name,orderid,update_time) "
                                   "VALUES(?,?,?,?,?);"),
                    {group->groupId, pcId, group->name, group->orderId, group->updateTime});
  }
  if (rc != 0) LogError(__FILE__, __LINE__, u"创建分组失败，写数据出错\r\n");
  outcome.applied = rc == 0;
  if (outcome.applied) {
    outcome.groupChange = GroupChange::Listed;
    outcome.groupSid = static_cast<std::int32_t>(group->groupId);
    outcome.groupName = group->name;
  }
  return outcome;
}

CFriendSync::Outcome CFriendSync::OnGroupAdded(std::unique_ptr<PacketCopy> answer) {
  Outcome outcome;
  if (!answer) return outcome;
  const std::uint32_t sequence = CopyU32(*answer, 12);
  const std::uint32_t groupId = CopyU32(*answer, 16);
  // The group id sits at 16 in this answer, which puts the result at 20; the answer to a renaming
  // is read with its result at 16.
  const std::uint16_t result = CopyU16At(*answer, 20);
  switch (result) {
    case 0: {
      const FriendGroupInfo* pending = FindPending(sequence);
      if (!pending) break;
      CSqlite db;
      if (!OpenMain(db)) break;
      // Zero marks an operation kept without a pc_id, which then gets the next free one; any other
      // value is stored as it is.
      const std::int64_t pcId =
          pending->pcId != 0 ? pending->pcId : GetGroupingMaxPcId(UserFolders::MainDbPath()) + 1;
      outcome.applied =
          db.Execute(QStringLiteral("INSERT INTO grouping(sid,pc_id,name,orderid,update_time) "
                                    "VALUES(?,?,?,?,?);"),
                     {groupId, pcId, pending->name, CopyU32(*answer, 24), CopyU32(*answer, 28)}) ==
          0;
      if (outcome.applied) {
        outcome.groupChange = GroupChange::Added;
        outcome.groupSid = static_cast<std::int32_t>(groupId);
        outcome.groupName = pending->name;
      }
      break;
    }
    default:
      LogResultText(__FILE__, __LINE__, kGroupAddFailures, result, u"分组增加失败，执行失败\r\n");
      break;
  }
  // The breaks above leave only the switch, so this runs for a refusal, a missing operation or a
  // failed insert too. It stays after the last use of pending, which points into the store's map.
  ContinuePendingFriendOperation(result, sequence, groupId);
  return outcome;
}

CFriendSync::Outcome CFriendSync::OnGroupRenamed(std::unique_ptr<PacketCopy> answer) {
  Outcome outcome;
  if (!answer) return outcome;
  const std::uint32_t sequence = CopyU32(*answer, 12);
  const std::uint16_t result = CopyU16At(*answer, 16);
  switch (result) {
    case 0: {
      const FriendGroupInfo* pending = FindPending(sequence);
      if (!pending) break;
      CSqlite db;
      // The server confirmed: the row takes the server's time, not 0 (unconfirmed).
      outcome.applied =
          OpenMain(db) &&
          db.Execute(QStringLiteral("UPDATE grouping SET name=?,update_time=? where sid=?"),
                     {pending->name, CopyU32(*answer, 20), pending->serverId}) == 0;
      if (outcome.applied) {
        outcome.groupChange = GroupChange::Renamed;
        // The group's id and new name come from the kept operation; the answer supplies just the
        // sequence number, the result and the time.
        outcome.groupSid = pending->serverId;
        outcome.groupName = pending->name;
      }
      break;
    }
    default:
      LogResultText(__FILE__, __LINE__, kGroupRenameFailures, result, u"数据错误！");
      break;
  }
  return outcome;
}

CFriendSync::Outcome CFriendSync::OnGroupDeleted(std::unique_ptr<PacketCopy> answer) {
  Outcome outcome;
  if (!answer) return outcome;
  const FriendGroupInfo* pending = FindPending(CopyU32(*answer, 12));
  if (!pending) return outcome;
  CSqlite db;
  outcome.applied =
      OpenMain(db) && DeleteGroupRow(db, static_cast<std::uint32_t>(pending->serverId));
  if (outcome.applied) {
    outcome.groupChange = GroupChange::Deleted;
    outcome.groupSid = pending->serverId;
  }
  return outcome;
}

CFriendSync::Outcome CFriendSync::OnFriends(std::unique_ptr<FriendSyncList> friends) {
  Outcome outcome;
  CSqlite db;
  if (!friends || friends->empty() || !OpenMain(db)) return outcome;
  // Keyed by friend id and read once up front, so that the loop can choose between update and
  // insert without a query for each friend.
  std::unordered_map<std::uint32_t, std::pair<std::int64_t, std::int32_t>> stored;  // id, state
  if (db.ExecuteQuery(QStringLiteral("select friendid,id,state from friend;")) == 0) {
    while (db.NextRow() == 0)
      stored[static_cast<std::uint32_t>(db.GetInt64At(0))] = {db.GetInt64At(1), db.GetIntAt(2)};
  }
  db.Finalize();
  SqlTransaction transaction(db);
  bool changed = false;
  for (const FriendSyncEntry& entry : *friends) {
    const auto found = stored.find(entry.friendId);
    const int rc =
        found != stored.end()
            ? db.Execute(QStringLiteral("UPDATE friend SET state=1,update_time=? where id=?;"),
                         {entry.updateTime, found->second.first})
            : db.Execute(QStringLiteral("INSERT INTO friend(friendid,domain,state,update_time) "
                                        "VALUES(?,'',1,?);"),
                         {entry.friendId, entry.updateTime});
    if (rc != 0) {
      LogError(__FILE__, __LINE__, u"%s\r\n", db.GetErrorMessage());
      return outcome;  // rolled back: no friend list is stored by halves
    }
    // True once a friend is new or had a state other than 1. A list of friends all stored with
    // state 1 only renews their times, so neither the friend lists nor the presence list is asked
    // for again.
    changed = changed || found == stored.end() || found->second.second != 1;
  }
  outcome.applied = transaction.Commit();
  outcome.refreshFriends = outcome.applied && changed;
  if (outcome.refreshFriends) RequestPresenceList();
  return outcome;
}

// Removed friends keep their rows with state 0 instead of being deleted. If one comes back,
// OnFriends finds the row, sets its state to 1 and counts that as a change.
CFriendSync::Outcome CFriendSync::OnFriendsRemoved(std::unique_ptr<FriendSyncList> removed) {
  Outcome outcome;
  CSqlite db;
  if (!removed || removed->empty() || !OpenMain(db)) return outcome;
  {
    // The inner block ends the transaction before any window is told. One failed update returns
    // from within it, so no removal is stored and no notice is posted.
    SqlTransaction transaction(db);
    for (const FriendSyncEntry& entry : *removed) {
      if (db.Execute(QStringLiteral("update friend set state=0,update_time=? where friendid=?;"),
                     {entry.updateTime, entry.friendId}) != 0) {
        LogError(__FILE__, __LINE__, u"%s\r\n", db.GetErrorMessage());
        return outcome;
      }
    }
    outcome.applied = transaction.Commit();
  }
  if (!outcome.applied) return outcome;
  // Posted only after the commit, so a window that reads the table on this notice finds the new
  // state.
  for (const FriendSyncEntry& entry : *removed)
    PostToWindow(GetMainWindowHandle(), kMsgServerNotice, kNoticeFriendState, entry.friendId);
  // The friends' rows go from the friend lists; a colleague stays in the organisation tree.
  outcome.refreshFriends = true;
  return outcome;
}

// The sub code alone tells which type the LPARAM points to, so each case must take it through the
// matching message. The handler then owns the record and frees it on return; an unlisted code
// gives a default outcome.
CFriendSync::Outcome CFriendSync::OnGroupingSync(WPARAM subCode, LPARAM record) {
  switch (subCode) {
    case kFriendGroupListed:
      return OnGroupListed(kMsgFriendGroupListed.Take(record));
    case kFriendGroupAdded:
      return OnGroupAdded(kMsgFriendGroupCopy.Take(record));
    case kFriendGroupRenamed:
      return OnGroupRenamed(kMsgFriendGroupCopy.Take(record));
    case kFriendGroupDeleted:
      return OnGroupDeleted(kMsgFriendGroupCopy.Take(record));
    case kFriendsCurrent:
      return OnFriends(kMsgFriendSyncList.Take(record));
    case kFriendsRemoved:
      return OnFriendsRemoved(kMsgFriendSyncList.Take(record));
    default:
      return {};
  }
}
