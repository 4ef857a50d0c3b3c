/*
 * Runs the statements on contacts, groupings, friends, friend requests and public groups. Apart
 * from the InsertPublicGroup overload that takes a connection, the functions work from a path or
 * the user's own database and keep no connection between calls. Values are bound as parameters,
 * and text assembled at run time consists of fixed fragments and placeholders. The contact update
 * times also depend on the user's setup.ini, where GetContactMaxUpdateTime and
 * NoteWholeContactListStored share keys that decide whether a time is handed out with an overlap.
 */
#include "ContactStatements.h"

#include <QStringList>

#include "ContactModelState.h"
#include "ContactSettings.h"
#include "LikePattern.h"
#include "ProfileIni.h"
#include "StatementSupport.h"

namespace {

// How far GetContactMaxUpdateTime steps back from a newest time it has not handed out before, in
// the units of update_time.
constexpr std::uint32_t kSinceOverlap = 600;

// Goes through 64 bits so that values above 2147483647 keep their unsigned meaning.
std::uint32_t Max32(const QString& path, const QString& sql) {
  return static_cast<std::uint32_t>(QueryInt64OnPath(path, sql));
}

// Each kind has its own key; with a shared one, a time noted for present contacts could suppress
// the overlap for removed ones.
QString OffsetKey(std::int32_t kind) {
  if (kind == 1) return u"offset_time1"_qs;
  if (kind == 2) return u"offset_time2"_qs;
  return u"offset_time0"_qs;
}

// The newest update time of the contacts of the kind (1 present, 2 removed, else all).
std::uint32_t NewestContactTime(const QString& path, std::int32_t kind) {
  QString sql = u"SELECT MAX(update_time) FROM contact;"_qs;
  if (kind == 1) sql = u"SELECT MAX(update_time) FROM contact where type<>0;"_qs;
  if (kind == 2) sql = u"SELECT MAX(update_time) FROM contact where type=0;"_qs;
  return Max32(path, sql);
}

// The user's settings file that keeps the contact times seen.
QString ContactSetupFile() {
  return UserFolderPath() + u"/setup.ini"_qs;
}

// One group by a key column; a miss is logged like a failure.
bool GetPublicGroupBy(const QString& sql, std::int32_t key, PublicGroupInfo& group) {
  // The group is left untouched unless a row was found. ReadColumns then fills every field of the
  // column table, and a column the SELECT leaves out reads as 0 or empty, so callers set the key
  // field afterwards.
  CSqlite db;
  if (db.Open(MainDatabasePath()) != 0) return false;
  if (!RunQuery(db, sql, {key})) return false;
  if (db.NextRow() != 0) {
    LogSqlError(db.GetErrorMessage());
    return false;
  }
  ReadColumns(db, group, kPublicGroupInfoColumns);
  return true;
}

}  // namespace

// The first call for a newest time steps back by the overlap and notes the time; later calls
// return it unchanged until it moves. With a newest time of 5000 and nothing noted, the first call
// stores 5000 and returns 4400, and the second returns 5000. Asking therefore changes setup.ini.
std::uint32_t GetContactMaxUpdateTime(const QString& path, std::int32_t kind) {
  std::uint32_t since = NewestContactTime(path, kind);

  const QString setup = ContactSetupFile();
  const QString section = u"contact"_qs;
  if (since == 0) {
    // With no removed contact in the table, kind 2 falls back to the deltime entry of setup.ini.
    // For the other kinds 0 means there is no time to start from.
    if (kind != 2) return 0;
    since = ProfileIni::GetString(setup, section, u"deltime"_qs, u"0"_qs).toUInt();
  }
  // Small values are returned as they are, since the unsigned subtraction below would wrap: 500 -
  // 600 would become a huge time.
  if (since <= kSinceOverlap) return since;
  const QString key = OffsetKey(kind);
  if (ProfileIni::GetString(setup, section, key, u"0"_qs).toUInt() == since) return since;
  ProfileIni::WriteString(setup, section, key, QString::number(since));
  return since - kSinceOverlap;
}

// Notes the newest time of the present contacts as already handed out, so the next
// GetContactMaxUpdateTime of kind 1 returns it without the overlap, as long as no newer contact
// arrives.
void NoteWholeContactListStored(const QString& path) {
  const std::uint32_t newest = NewestContactTime(path, 1);
  if (newest <= kSinceOverlap) return;
  ProfileIni::WriteString(ContactSetupFile(), u"contact"_qs, OffsetKey(1), QString::number(newest));
}

std::uint32_t GetGroupingMaxUpdateTime(const QString& path) {
  return Max32(path, u"SELECT MAX(update_time) FROM grouping;"_qs);
}

std::uint32_t GetFriendMaxUpdateTime(const QString& path) {
  return Max32(path, u"SELECT MAX(update_time) FROM friend;"_qs);
}

std::uint32_t GetGroupingMaxOrder(const QString& path) {
  return Max32(path, u"select max(orderid) from grouping"_qs);
}

std::int64_t GetGroupingMaxPcId(const QString& path) {
  return QueryInt64OnPath(path, u"select max(pc_id) from grouping"_qs);
}

std::int32_t GetGroupingIdByOrder(std::uint32_t order) {
  return static_cast<std::int32_t>(
      QueryInt64OnPath(MainDatabasePath(), u"select id from grouping where orderid=?"_qs, {order}));
}

std::uint32_t GetCustomGroupMaxOrder(const QString& path) {
  return Max32(path, u"select max(orderid) from customgroup"_qs);
}

std::uint32_t GetPublicGroupMaxUpdateTime() {
  // Groups with sid 0 are left out here, as they are in the group lists below.
  return Max32(MainDatabasePath(), u"select max(update_time) from publicgroup where sid!=0"_qs);
}

std::uint32_t GetPublicGroupAdminMaxUpdateTime() {
  return Max32(MainDatabasePath(), u"select max(update_time) from publicgroup_admin"_qs);
}

QString GetDepartmentName(std::int32_t departmentId, const QString& path) {
  CSqlite db;
  if (db.Open(path) != 0) return {};
  // The condition type=1 restricts the look-up to departments, so a person's id gives an empty
  // name.
  if (!RunQuery(db, u"SELECT name FROM contact where type=1 and id=?;"_qs, {departmentId}))
    return {};
  return db.NextRow() == 0 ? db.GetText(u"name"_qs) : QString();
}

// Outside organisations of type 2 everybody counts as a friend and the database is not opened.
// Within them a failed open or query answers false, just like a missing row.
bool IsFriend(std::uint32_t contactId, std::int32_t currentOnly) {
  if (ContactModelState::Instance().orgType != 2) return true;
  CSqlite db;
  if (db.Open(MainDatabasePath()) != 0) return false;
  // ClearFriendState keeps the row with state 0, so a former friend is still found unless
  // currentOnly is 1.
  const QString sql = currentOnly == 1 ? u"select id from friend where state=1 and friendid=?"_qs
                                       : u"select id from friend where friendid=?"_qs;
  if (!RunQuery(db, sql, {contactId})) return false;
  return db.NextRow() == 0;
}

std::int32_t InsertFriend(std::uint32_t friendId, const QString& domain, std::uint32_t updateTime) {
  return InsertOnPath(MainDatabasePath(),
                      u"INSERT INTO friend(friendid,domain,state,update_time) VALUES(?,?,?,?)"_qs,
                      {friendId, domain, 1, updateTime});
}

// Changes an existing row and adds none; a new friend needs InsertFriend.
void SetFriendState(std::uint32_t friendId, std::uint32_t updateTime) {
  ExecuteSqlOnFile(u"UPDATE friend SET state=?,update_time=? where friendid=?"_qs,
                   MainDatabasePath(), {1, updateTime, friendId});
}

void ClearFriendState(std::uint32_t friendId, std::uint32_t updateTime) {
  ExecuteSqlOnFile(u"UPDATE friend SET state=0,update_time=? where friendid=?"_qs,
                   MainDatabasePath(), {updateTime, friendId});
}

void SetContactGrouping(std::uint32_t contactId, std::uint32_t groupingSid,
                        std::uint32_t updateTime) {
  ExecuteSqlOnFile(u"UPDATE contact SET groupingsid=?,grouping_update_time=? where id=?"_qs,
                   MainDatabasePath(), {groupingSid, updateTime, contactId});
}

void SetContactsGrouping(const std::vector<std::uint32_t>& contactIds, std::uint32_t groupingSid,
                         std::uint32_t updateTime) {
  // An empty list has nothing to move, so no statement is built or run.
  if (contactIds.empty()) return;
  // The order follows the statement: the two SET values, then the ids. Moving contacts 7 and 9 to
  // grouping 3 at time 100 binds 3, 100, 7, 9. Each id takes a parameter of its own, so the list's
  // length counts towards SQLite's limit on parameters per statement.
  SqlParams params{groupingSid, updateTime};
  params.insert(params.end(), contactIds.begin(), contactIds.end());
  ExecuteSqlOnFile(u"UPDATE contact SET groupingsid=?,update_time=? where id in ("_qs +
                       SqlPlaceholders(static_cast<int>(contactIds.size())) + u")"_qs,
                   MainDatabasePath(), params);
}

void GetGroupingNames(std::map<QString, std::uint32_t>& names) {
  CSqlite db;
  if (db.Open(MainDatabasePath()) != 0) return;
  if (!RunQuery(db, u"select sid,name from grouping order by orderid"_qs)) return;
  // The map keeps the first entry for a name, so of two groupings with the same name the one with
  // the lower orderid supplies the sid. Names already in the map keep their value too.
  while (db.NextRow() == 0)
    names.emplace(db.GetText(u"name"_qs), static_cast<std::uint32_t>(db.GetInt64(u"sid"_qs)));
}

std::int32_t InsertFriendLog(std::uint32_t logtime, std::uint32_t type, std::uint32_t partner,
                             const QString& remark, std::uint32_t groupsid, std::uint32_t reqid,
                             std::uint32_t opid, std::uint16_t validateType,
                             const QString& groupname, const QString& opname,
                             const QString& groupsynopsis) {
  CSqlite db;
  if (db.Open(MainDatabasePath()) != 0) return 0;
  // One event per type, partner and time: the newer values replace the older row.
  RunStatement(db, u"delete from friendlog where type=? and partner=? and logtime=?"_qs,
               {type, partner, logtime});
  // An empty remark leaves the column to its default.
  QString columns = u"type,partner,groupsid,reqid,opid,validate_type,"_qs;
  // Values must be added in the same order as their column names; the optional remark goes into
  // both lists at the same place.
  SqlParams params = {type, partner, groupsid, reqid, opid, validateType};
  if (!remark.isEmpty()) {
    columns += u"remark,"_qs;
    params.push_back(remark);
  }
  columns += u"groupname,opname,groupsynopsis,logtime"_qs;
  params.insert(params.end(), {groupname, opname, groupsynopsis, logtime});
  // One mark fewer than there are values, because the statement text adds the last one without a
  // comma. Without a remark there are 10 values, so 9 repeated marks and the final one.
  const QString marks = QString(u"?,"_qs).repeated(static_cast<qsizetype>(params.size()) - 1);
  const bool inserted =
      RunStatement(db, u"INSERT INTO friendlog(%1) VALUES(%2?)"_qs.arg(columns, marks), params);
  return inserted ? LastInsertId32(db) : 0;
}

bool SetFriendLogType(std::uint32_t id, std::uint32_t type) {
  return ExecuteSqlOnFile(u"UPDATE friendlog SET type=? where id=?"_qs, MainDatabasePath(),
                          {type, id});
}

// Appends the log entries of types 31 to 50 except 39, newest first, without clearing the list.
// True with nothing added means no entry matched; false means the open or the query failed.
bool GetGroupVerifyLogs(std::vector<VerifyMessage>& pending) {
  CSqlite db;
  if (db.Open(MainDatabasePath()) != 0) return false;
  if (!RunQuery(db,
                u"select id,type,partner,groupsid,reqid,opid,remark,groupname,opname,"
                u"groupsynopsis,logtime from friendlog where type>=31 and type<=50 order by "
                u"logtime desc"_qs))
    return false;
  while (db.NextRow() == 0) {
    VerifyMessage message = ReadRecord(db, kVerifyMessageColumns);
    if (message.type != 39) pending.push_back(std::move(message));
  }
  return true;
}

bool ReadFriendRequests(std::vector<VerifyMessage>& requests) {
  CSqlite db;
  if (db.Open(UserFolderPath() + u"/friend_request.db"_qs) != 0) return false;
  if (!RunQuery(db, u"select peerid,type,gid,remark,msgtime from friend_request order by id"_qs))
    return false;
  while (db.NextRow() == 0) {
    VerifyMessage request;
    // Fields are read by position, so these indexes must follow the order of the SELECT list.
    request.partner = db.GetIntAt(0);
    request.type = db.GetIntAt(1);
    request.groupsid = db.GetIntAt(2);
    request.remark = db.GetTextAt(3);
    request.logtime = db.GetIntAt(4);
    requests.push_back(std::move(request));
  }
  return true;
}

void InsertFriendRequest(std::int32_t peerId, std::int32_t type, std::int32_t groupId,
                         const QString& remark, std::int32_t msgtime) {
  CSqlite db;
  if (db.Open(UserFolderPath() + u"/friend_request.db"_qs) != 0) return;
  RunStatement(
      db,
      u"INSERT INTO friend_request (id,peerid,type,gid,remark,msgtime) VALUES(NULL,?,?,?,?,?)"_qs,
      {peerId, type, groupId, remark, msgtime});
}

// The arguments choose how much is deleted. A nonzero groupId or msgtime asks for a match on all
// four values; otherwise peerId and type select the rows, and four zeros empty the table. For
// example, 5, 2, 0, 0 removes every request of type 2 from peer 5, whatever its group or time.
void DeleteFriendRequests(std::int32_t peerId, std::int32_t type, std::int32_t groupId,
                          std::int32_t msgtime) {
  CSqlite db;
  if (db.Open(UserFolderPath() + u"/friend_request.db"_qs) != 0) return;
  if (groupId != 0 || msgtime != 0) {
    RunStatement(db,
                 u"DELETE FROM friend_request WHERE peerid=? and type=? and gid=? and msgtime=?"_qs,
                 {peerId, type, groupId, msgtime});
  } else if (peerId == 0 && type == 0) {
    RunStatement(db, u"DELETE FROM friend_request"_qs);
  } else {
    RunStatement(db, u"DELETE FROM friend_request WHERE peerid=? and type=?"_qs, {peerId, type});
  }
}

void GetShownPublicGroupSids(std::vector<std::uint32_t>& sids) {
  CSqlite db;
  if (db.Open(MainDatabasePath()) != 0) return;
  // In these queries is_del=1 selects the groups that are shown, despite the column's name.
  if (!RunQuery(db, u"select sid from publicgroup where sid != 0 and is_del=1"_qs)) return;
  while (db.NextRow() == 0)
    sids.push_back(static_cast<std::uint32_t>(db.GetInt64(u"sid"_qs)));
}

void GetPublicGroups(const PublicGroupFilter& filter, std::vector<PublicGroupInfo>& groups) {
  const QString select =
      u"select id,sid,name,master,admin,member,update_time,synopsis,validate_type from "
      u"publicgroup where sid!=0"_qs;
  // The search's conditions, each a fixed text with bound values.
  QStringList parts;
  // Filled in step with the text parts: the name pattern, the sid pattern, the master ids, then
  // the sids. A condition added to one must be added to the other at the same place.
  SqlParams params;
  if (!filter.nameContains.isEmpty()) {
    // The escape clause makes a backslash in the pattern mark the next % or _ as an ordinary
    // character.
    parts << u" name like ? escape '\\' "_qs;
    params.emplace_back(LikeContainsPattern(filter.nameContains));
  }
  if (!filter.sidContains.isEmpty()) {
    parts << u" sid like ? escape '\\' "_qs;
    params.emplace_back(LikeContainsPattern(filter.sidContains));
  }
  // Both id lists are handled alike, and the list's address tells which column it belongs to. An
  // empty list adds no condition, so it does not restrict the result.
  for (const auto* ids : {&filter.masterIn, &filter.sidIn}) {
    if (ids->empty()) continue;
    parts << (ids == &filter.masterIn ? u" master in ("_qs : u" sid in("_qs) +
                 SqlPlaceholders(static_cast<int>(ids->size())) + u") "_qs;
    params.insert(params.end(), ids->begin(), ids->end());
  }
  QString sql;
  // filter.all also lists groups whose is_del is not 1; the other two forms keep to the shown
  // ones. Each part brings its own surrounding spaces, which is why the bare "and" can join them.
  // A name together with two sids gives a like condition and an in list, with three values bound.
  if (filter.all)
    sql = select + u" order by id"_qs;
  else if (parts.isEmpty())
    sql = select + u" and is_del=1 order by id"_qs;
  else
    sql = select + u" and is_del=1 and "_qs + parts.join(u"and"_qs) + u" order by id"_qs;

  CSqlite db;
  if (db.Open(MainDatabasePath()) != 0) return;
  if (!RunQuery(db, sql, params)) return;
  while (db.NextRow() == 0)
    groups.push_back(ReadRecord(db, kPublicGroupInfoColumns));
}

namespace {

// Both overloads of InsertPublicGroup use this text, so they store the same columns. The values
// are matched to fields by column name, so a column added here needs another mark and an entry in
// kPublicGroupInfoColumns.
const QString& InsertPublicGroupSql() {
  static const QString sql =
      u"INSERT INTO publicgroup(sid,name,master,admin,member,orderid,update_time,is_del,"
      u"synopsis,validate_type) VALUES(?,?,?,?,?,?,?,?,?,?)"_qs;
  return sql;
}

}  // namespace

std::int32_t InsertPublicGroup(const PublicGroupInfo& group) {
  return InsertRecordOnPath(MainDatabasePath(), InsertPublicGroupSql(), group,
                            kPublicGroupInfoColumns);
}

// For a caller that already has a connection, so several groups can be stored without reopening
// the file. A parameter without a field and a failed statement both return 0.
std::int32_t InsertPublicGroup(CSqlite& db, const PublicGroupInfo& group) {
  const std::optional<SqlParams> params =
      ColumnParams(InsertPublicGroupSql(), group, kPublicGroupInfoColumns);
  if (!params || !RunStatement(db, InsertPublicGroupSql(), *params)) return 0;
  // The last insert id belongs to the connection, so it is read before anything else is inserted
  // on db.
  return LastInsertId32(db);
}

bool GetPublicGroupById(std::int32_t id, PublicGroupInfo& group) {
  if (!GetPublicGroupBy(u"select sid,name,master,admin,member,orderid,update_time,is_del,"
                        u"synopsis,validate_type from publicgroup where id=?"_qs,
                        id, group))
    return false;
  // The SELECT leaves id out, so it is set from the argument after the row has been read; set
  // earlier, it could be overwritten by ReadColumns.
  group.id = id;
  return true;
}

bool GetPublicGroupBySid(std::int32_t sid, PublicGroupInfo& group) {
  if (!GetPublicGroupBy(u"select id,name,master,admin,member,orderid,update_time,is_del,"
                        u"synopsis,validate_type from publicgroup where sid=?"_qs,
                        sid, group))
    return false;
  // The sid was the search key and is not selected, so it is filled in here.
  group.sid = static_cast<std::uint32_t>(sid);
  return true;
}

std::int32_t GetPublicGroupIdBySid(std::uint32_t sid) {
  return static_cast<std::int32_t>(
      QueryInt64OnPath(MainDatabasePath(), u"select id from publicgroup where sid=?"_qs, {sid}));
}

std::int32_t GetPublicGroupIdByOrder(std::uint32_t order) {
  return static_cast<std::int32_t>(QueryInt64OnPath(
      MainDatabasePath(), u"select id from publicgroup where orderid=?"_qs, {order}));
}

bool GetPublicGroupAdmins(QString& admins) {
  CSqlite db;
  if (db.Open(MainDatabasePath()) != 0) return false;
  if (!RunQuery(db, u"select admin from publicgroup_admin"_qs)) return false;
  // Takes the first row and ignores later ones. When there is none, admins keeps its previous
  // value.
  if (db.NextRow() != 0) return false;
  admins = db.GetText(u"admin"_qs);
  return true;
}
