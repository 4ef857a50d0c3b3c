/*
 * Sends additions, changes and deletions of the user's contact groups and asks the server for its
 * list. Additions and changes note their transaction number in two process-wide maps, keyed by
 * pc_id, before the body goes out, so that an answer can be matched to them; deletions leave no
 * entry. At sign-in the rows of user.db that still have update_time 0 are sent again, and the list
 * is requested after them. The maps have no lock, so the builders that write them must stay on one
 * thread.
 */
#include "CustomGroupRequests.h"

#include "BodyBytes.h"
#include "CommandNumbers.h"
#include "SessionRequests.h"
#include "Sqlite.h"
#include "StatementSupport.h"
#include "TransactionIds.h"
#include "UserFolders.h"

namespace {

constexpr std::uint32_t kOneDay = 86400;

// The fields of a customgroup row by column name (ColumnTable.h).
constexpr Column<ContactGroupRecord> kGroupColumns[] = {
    {u"id", &ContactGroupRecord::id},
    {u"sid", &ContactGroupRecord::sid},
    {u"pc_id", &ContactGroupRecord::pc_id},
    {u"name", &ContactGroupRecord::name},
    {u"member", &ContactGroupRecord::member},
    {u"orderid", &ContactGroupRecord::orderid},
    {u"chatid", &ContactGroupRecord::chatid},
    {u"create_time", &ContactGroupRecord::create_time},
    {u"update_time", &ContactGroupRecord::update_time},
};

BodyBytes& Text(BodyBytes& body, const QString& text) {
  // The zero byte marks the end of the text, as no length is written before it. An empty name is
  // therefore a single zero byte.
  return body.Bytes(text.toUtf8()).Zeros(1);
}

}  // namespace

// Returns a reference to the one map, so whoever handles the answers changes the same entries that
// the builders write.
std::map<std::uint32_t, PendingCustomGroupAdd>& PendingCustomGroupAdds() {
  static std::map<std::uint32_t, PendingCustomGroupAdd> adds;
  return adds;
}

std::map<std::uint32_t, std::uint32_t>& PendingCustomGroupUpdates() {
  static std::map<std::uint32_t, std::uint32_t> updates;
  return updates;
}

void RequestCustomGroups(std::uint32_t since) {
  SendU32(since, CMDG_CUSTOM_GROUPS_REQUEST);
}

std::uint32_t AddCustomGroup(const ContactGroupRecord& group) {
  const std::uint32_t transactionId = NextTransactionId();
  BodyBytes body;
  body.U32(transactionId).U32(group.pc_id).U32(group.sid);
  Text(body, group.name);
  Text(body, group.member).U32(group.orderid);
  // A second addition with the same pc_id replaces the earlier entry and resets confirmed, so the
  // latest transaction number is the one kept.
  PendingCustomGroupAdds()[group.pc_id] = {transactionId, false};
  SendMultiPart(body.Get(), CMDG_CUSTOM_GROUP_ADD);
  return transactionId;
}

std::uint32_t UpdateCustomGroups(const std::vector<ContactGroupRecord>& groups) {
  if (groups.empty()) return 0;
  const std::uint32_t transactionId = NextTransactionId();
  BodyBytes body;
  body.U32(transactionId).U32(static_cast<std::uint32_t>(groups.size()));
  for (const ContactGroupRecord& group : groups) {
    body.U32(group.pc_id).U32(group.sid);
    Text(body, group.name);
    // Unlike an addition, a change also carries chatid after the order number.
    Text(body, group.member).U32(group.orderid).U32(group.chatid);
    // All groups of one request share its transaction number; a later change of the same group
    // overwrites it.
    PendingCustomGroupUpdates()[group.pc_id] = transactionId;
  }
  SendMultiPart(body.Get(), CMDG_CUSTOM_GROUP_UPDATE);
  return transactionId;
}

std::uint32_t DeleteCustomGroups(const std::vector<ContactGroupRecord>& groups) {
  if (groups.empty()) return 0;
  const std::uint32_t transactionId = NextTransactionId();
  BodyBytes body;
  body.U32(transactionId).U32(static_cast<std::uint32_t>(groups.size()));
  for (const ContactGroupRecord& group : groups)
    body.U32(group.pc_id).U32(group.sid);
  SendMultiPart(body.Get(), CMDG_CUSTOM_GROUP_DELETE);
  return transactionId;
}

std::uint32_t GetCustomGroupMaxTime() {
  CSqlite db;
  if (db.Open(UserFolders::UserDbPath()) != 0) return 0;
  const int code = db.ExecuteQuery(QStringLiteral("select max(update_time) from customgroup;"));
  if (code != 0) {
    LogSqlError(code == 13 || code == 7 ? QStringLiteral("磁盘空间不足，无法完成操作！")
                                        : db.GetErrorMessage());
    return 0;
  }
  // Without GROUP BY, max() gives one row even for an empty table, holding NULL. This check
  // therefore covers a failed step rather than an empty table.
  if (db.NextRow() != 0) return 0;
  return static_cast<std::uint32_t>(db.GetInt64At(0));
}

std::vector<ContactGroupRecord> GetUnconfirmedCustomGroups() {
  std::vector<ContactGroupRecord> groups;
  // update_time is not selected; the records keep their default 0, which is also the value the
  // filter asks for.
  AppendRows(UserFolders::UserDbPath(),
             QStringLiteral("select id,sid,pc_id,name,member,orderid,chatid,create_time from "
                            "customgroup where update_time=0 order by orderid"),
             {}, groups, kGroupColumns);
  return groups;
}

void RequestCustomGroupsAtSignIn() {
  std::vector<ContactGroupRecord> changed;
  for (const ContactGroupRecord& group : GetUnconfirmedCustomGroups()) {
    // A sid of 0 means the server has not numbered the group yet, so it is added one by one; the
    // rest are collected into a single change request.
    if (group.sid == 0)
      AddCustomGroup(group);
    else
      changed.push_back(group);
  }
  UpdateCustomGroups(changed);
  const std::uint32_t newest = GetCustomGroupMaxTime();
  // The comparison keeps the unsigned subtraction from wrapping: 90000 gives 3600, while 50000
  // gives 0 and so requests from the beginning.
  RequestCustomGroups(newest > kOneDay ? newest - kOneDay : 0);
}
