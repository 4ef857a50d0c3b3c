/*
 * Turns the user's wish to add, rename or delete a friend group into a server request, and reads
 * table grouping. A command takes what it needs from the dialogs and the table, draws a sequence
 * number, sends the request and files a pending record under the same number in the store. Nothing
 * here writes the table or the tree. A command that stops before sending returns 0.
 */
#include "contactviews/panes/FriendGroupCommands.h"

#include <QDateTime>

#include "ContactStatements.h"
#include "ContactStore.h"
#include "FriendGroupRecords.h"
#include "FriendRequests.h"
#include "Log.h"
#include "Sqlite.h"
#include "TransactionIds.h"
#include "UserFolders.h"
#include "contactviews/dialogs/PaneDialogs.h"

namespace {

const QString kTitle = QStringLiteral("提示");

// The rows the query selects, by column name; false when there is none.
bool ReadRows(const QString& sql, const std::vector<SqlValue>& params,
              std::vector<FriendGroupRow>& rows) {
  // The database is opened for each call. Rows are appended to what the caller's vector holds
  // already, and a failed open or query leaves it as it was.
  CSqlite db;
  if (db.Open(UserFolders::MainDbPath()) != 0 || db.ExecuteQuery(sql, params) != 0) {
    LogError(__FILE__, __LINE__, u"%s\r\n", db.GetErrorMessage());
    return false;
  }
  // The result counts only the rows added by this call: 3 rows before and 3 after give false, 3
  // and 5 give true.
  const std::size_t before = rows.size();
  while (db.NextRow() == 0) {
    FriendGroupRow row;
    row.id = db.GetIntAt(db.GetColumnIndex(QStringLiteral("id")));
    row.sid = db.GetIntAt(db.GetColumnIndex(QStringLiteral("sid")));
    row.pc_id = db.GetIntAt(db.GetColumnIndex(QStringLiteral("pc_id")));
    row.orderid = db.GetIntAt(db.GetColumnIndex(QStringLiteral("orderid")));
    row.update_time = db.GetIntAt(db.GetColumnIndex(QStringLiteral("update_time")));
    row.name = db.GetTextAt(db.GetColumnIndex(QStringLiteral("name")));
    rows.push_back(std::move(row));
  }
  return rows.size() > before;
}

// Takes the first row of the result and ignores further matches; row is left untouched when
// nothing is found.
bool ReadOne(const QString& sql, const SqlValue& value, FriendGroupRow& row) {
  std::vector<FriendGroupRow> rows;
  if (!ReadRows(sql, {value}, rows)) return false;
  row = rows.front();
  return true;
}

}  // namespace

CFriendGroupCommands::CFriendGroupCommands(CContactStore& store, PaneDialogs& dialogs)
    : m_store(store), m_dialogs(dialogs) {}

bool CFriendGroupCommands::FindByName(const QString& name, FriendGroupRow& row) {
  if (ReadOne(QStringLiteral("select * from grouping where name=?"), name, row)) return true;
  LogError(__FILE__, __LINE__, u"no find %s \r\n", name);
  return false;
}

bool CFriendGroupCommands::GetBySid(std::int32_t sid, FriendGroupRow& row) {
  return ReadOne(QStringLiteral("select * from grouping where sid=?"), sid, row);
}

bool CFriendGroupCommands::LoadAll(std::vector<FriendGroupRow>& rows) {
  return ReadRows(QStringLiteral("select * from grouping;"), {}, rows);
}

bool CFriendGroupCommands::IsOffline() {
  // State 0 in the own record counts as not signed in. The test itself shows the notice, so
  // callers just return.
  if (m_store.OwnRecord().m_nState != 0) return false;
  m_dialogs.Tell(QStringLiteral("您还未登录！"), kTitle);
  return true;
}

std::uint32_t CFriendGroupCommands::NewFriendGroup() {
  if (IsOffline()) return 0;
  const auto name = m_dialogs.AskName({}, 4, 0);
  if (!name || name->isEmpty()) return 0;
  return AddFriendGroup(*name, static_cast<std::uint32_t>(QDateTime::currentSecsSinceEpoch()));
}

std::uint32_t CFriendGroupCommands::AddFriendGroup(const QString& name, std::uint32_t now) {
  const std::uint32_t sequence = NextTransactionId();
  FriendGroupInfo pending;
  // A group of the same name keeps its client-made id.
  FriendGroupRow same;
  // FindByName fills same before its pc_id is tested. A stored pc_id of 77 is kept; with no row,
  // or a pc_id of 0, now is used instead.
  pending.pcId = FindByName(name, same) && same.pc_id != 0 ? same.pc_id : now;
  pending.orderId = static_cast<std::int32_t>(GetGroupingMaxOrder(UserFolders::MainDbPath()) + 1);
  pending.name = name;
  ::AddFriendGroup(sequence, name);
  m_store.PendingFriendGroups()[sequence] = pending;
  return sequence;
}

std::uint32_t CFriendGroupCommands::RenameFriendGroup(const ContactInfo& group) {
  const QString oldName = group.m_strName;
  const auto name = m_dialogs.AskName(oldName, 4, group.m_nId);
  // A cancelled dialog, an empty name or an unchanged name ends here, before a sequence number is
  // used up.
  if (!name || name->isEmpty() || *name == oldName) return 0;
  // A group the table does not hold is not renamed (its server id would be 0).
  FriendGroupRow row;
  if (!FindByName(oldName, row)) return 0;
  const std::uint32_t sequence = NextTransactionId();
  FriendGroupInfo pending;
  pending.pcId = row.pc_id;
  pending.localId = group.m_nId;
  pending.serverId = row.sid;
  pending.name = *name;
  // Filed before the request goes out, so the entry is in place whenever the answer comes.
  m_store.PendingFriendGroups()[sequence] = pending;
  FriendGroupChange change;
  change.groupId = static_cast<std::uint32_t>(row.sid);
  change.name = *name;
  // The change carries the order as well as the name, so the stored order is sent along unchanged.
  change.orderId = static_cast<std::uint32_t>(row.orderid);
  UpdateFriendGroups(sequence, {change});
  return sequence;
}

std::uint32_t CFriendGroupCommands::DeleteFriendGroup(const ContactInfo& group) {
  const QString question =
      QStringLiteral(
          "选定的自定义分组将被删除，组内联系人将会移至系统默认分组“我的联系人”。"
          "\r\n\r\n您确定要删除“%1”分组吗？")
          .arg(group.m_strName);
  // Answer 2 stops the command; as it is tested first, a user who backs out does not get the
  // offline notice too.
  if (m_dialogs.Ask(question, QStringLiteral("删除分组"), 1) == 2 || IsOffline()) return 0;
  FriendGroupRow row;
  if (!GetBySid(group.m_nReserved2, row)) {
    LogError(__FILE__, __LINE__, u"hCurrentItem==NULL\r\n");
    return 0;
  }
  const std::uint32_t sequence = NextTransactionId();
  FriendGroupInfo pending;
  pending.pcId = row.pc_id;
  pending.localId = group.m_nId;
  pending.serverId = row.sid;
  m_store.PendingFriendGroups()[sequence] = pending;
  ::DeleteFriendGroup({static_cast<std::uint32_t>(row.sid)}, sequence);
  return sequence;
}
