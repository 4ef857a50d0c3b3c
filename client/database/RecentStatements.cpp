/*
 * Reads and writes the tables behind the recent contacts and chats, the muted senders, the
 * received-message ids, the shown departments and the contact rights. Most functions open the
 * database by path for one short statement and leave their outputs alone when nothing is read.
 * Received ids live in two places: the table message_sid_recv, and in-memory sets that
 * LoadReceivedSids fills and AddToReceivedSet extends under one lock. Loading adds to the sets, so
 * ForgetReceivedSids has to run before the ids of another database are loaded. The same table also
 * holds the point from which missed messages are asked for, as a row of its own type.
 */
#include "RecentStatements.h"

#include <deque>
#include <mutex>
#include <set>
#include <utility>

#include "StatementSupport.h"

namespace {

// Applied when SaveRecentChatOn inserts a row; an update of an existing row removes nothing.
constexpr int kRecentChatLimit = 150;

// Both ends count: 7 and 10 are data-line kinds, 6 and 11 are not.
bool IsDataLineKind(std::int64_t kind) {
  return kind >= 7 && kind <= 10;
}

// The ids of set 1 that were added, not loaded, stay in memory while their rows of
// message_sid_recv may still wait to be written (the user-interface thread and its writers
// store them within moments), and at least this long; the loaded newest ones stay as well.
constexpr std::chrono::seconds kAddedIdsKept{120};
// Also the size down to which AddToReceivedSet may shrink the set; keep it equal to the limit
// written in LoadReceivedSids' query.
constexpr std::size_t kLoadedReceivedIds = 200;  // the newest rows LoadReceivedSids reads

// The two received-message sets; the receive thread and the user-interface thread share them.
struct ReceivedSids {
  std::mutex lock;
  std::set<std::int64_t> session;
  std::set<std::int64_t> notified;
  // The ids added to notified, the oldest first, each with when it was added.
  std::deque<std::pair<std::chrono::steady_clock::time_point, std::int64_t>> added;
  // Any type other than 0 gives the notified set. The reference points into shared data, so the
  // lock must be held for as long as it is used.
  std::set<std::int64_t>& Of(std::int32_t type) { return type == 0 ? session : notified; }
};

ReceivedSids& Received() {
  static ReceivedSids sids;
  return sids;
}

// Reads members, creator and chat id of a recentgroup row selected by sql.
bool ReadRecentGroup(const QString& path, const QString& sql, const SqlParams& params,
                     QString& members, std::int32_t* creator, std::int32_t* chatId) {
  // Takes the first matching row. A caller whose query does not select createid and chatid passes
  // null for them; when no row is found, no output is touched, which GetMultiChatMembers relies
  // on.
  CSqlite db;
  if (db.Open(path) != 0) return false;
  if (!RunQuery(db, sql, params) || db.NextRow() != 0) return false;
  members = db.GetText(u"member"_qs);
  if (creator != nullptr) *creator = db.GetInt(u"createid"_qs);
  if (chatId != nullptr) *chatId = db.GetInt(u"chatid"_qs);
  return true;
}

// Reads the sid column of every row into the received set of a type.
void FillReceivedSet(CSqlite& db, const QString& sql, std::int32_t type) {
  if (!RunQuery(db, sql)) return;
  std::vector<std::int64_t> sids;
  while (db.NextRow() == 0) {
    const std::int64_t sid = db.GetInt64(u"sid"_qs);
    if (sid != 0) sids.push_back(sid);
  }
  // The rows are collected before the lock is taken, so the other thread's look-ups do not wait
  // for the query. Ids loaded here get no entry in the added queue, so loading alone never makes
  // them due for removal.
  std::lock_guard<std::mutex> guard(Received().lock);
  Received().Of(type).insert(sids.begin(), sids.end());
}

}  // namespace

bool GetRecentContacts(const QString& path, QString& text) {
  CSqlite db;
  if (db.Open(path) != 0) return false;
  if (!RunQuery(db, u"SELECT recentmem FROM recentcontact WHERE id=1"_qs) || db.NextRow() != 0)
    return false;
  text = db.GetText(u"recentmem"_qs);
  return true;
}

// Returns the database's result code, 0 for success. The row with id 1 has to exist already: an
// UPDATE that matches no row also succeeds, and stores nothing.
int SaveRecentContacts(const QString& path, const QString& text) {
  CSqlite db;
  const int opened = db.Open(path);
  if (opened != 0) return opened;
  const int result = db.Execute(u"UPDATE recentcontact SET recentmem=? where id=1"_qs, {text});
  if (result != 0) LogSqlError(db.GetErrorMessage());
  return result;
}

// Two sources in turn: the multilog row gives creator, chat id and a first member list, then the
// recentgroup row for that creator and chat replaces the list. The result tells only whether the
// second was found; on false, members may still hold the partner text. Without a multilog row, the
// creator and chat id passed in are used for the second look-up.
bool GetMultiChatMembers(const QString& path, std::int32_t conversationId, std::int32_t& creator,
                         std::int32_t& chatId, QString& members) {
  {
    CSqlite db;
    if (db.Open(path) != 0) return false;
    if (RunQuery(db, u"SELECT create_id,chat_id,partner FROM multilog where id=?"_qs,
                 {conversationId}) &&
        db.NextRow() == 0) {
      creator = db.GetInt(u"create_id"_qs);
      chatId = db.GetInt(u"chat_id"_qs);
      members = db.GetText(u"partner"_qs);
    }
  }
  // A chat id of -1 has no recentgroup row to look for, so the partner text read above is left as
  // the answer.
  if (chatId == -1) return false;
  return ReadRecentGroup(path, u"SELECT member FROM recentgroup where createid=? and chatid=?"_qs,
                         {creator, chatId}, members, nullptr, nullptr);
}

QString GetRecentGroupMembers(const QString& path, std::int32_t creator, std::int32_t chatId) {
  QString members;
  ReadRecentGroup(path, u"SELECT member FROM recentgroup where createid=? and chatid=?"_qs,
                  {creator, chatId}, members, nullptr, nullptr);
  return members;
}

bool GetRecentGroupById(const QString& path, std::int32_t id, std::int32_t& creator,
                        std::int32_t& chatId, QString& members) {
  return ReadRecentGroup(path, u"SELECT member,createid,chatid FROM recentgroup where id=?"_qs,
                         {id}, members, &creator, &chatId);
}

std::int32_t GetMultiLogIdByChatId(std::int32_t chatId) {
  return static_cast<std::int32_t>(QueryInt64OnPath(
      MainDatabasePath(), u"select id from multilog where create_id=0 and chat_id=?"_qs, {chatId}));
}

// The reverse of GetMultiLogIdByChatId, under the same create_id=0 condition: a conversation with
// another creator is not matched by either.
std::int32_t GetMultiLogChatId(std::int32_t conversationId) {
  return static_cast<std::int32_t>(QueryInt64OnPath(
      MainDatabasePath(), u"select chat_id from multilog where create_id=0 and id=?"_qs,
      {conversationId}));
}

void SaveRecentChat(std::int32_t kind, std::uint32_t peerId, std::uint32_t creator,
                    std::uint32_t chatId, std::uint32_t time, const QString& content,
                    const QString& title) {
  (void)WriteOnPath(MainDatabasePath(), [=](CSqlite& db) {
    SaveRecentChatOn(db, kind, peerId, creator, chatId, time, content, title);
    return true;
  });
}

void SaveRecentChatOn(CSqlite& db, std::int32_t kind, std::uint32_t peerId, std::uint32_t creator,
                      std::uint32_t chatId, std::uint32_t time, const QString& content,
                      const QString& title) {
  // The row to update (this runs for every message received): a conversation's row, found by
  // its key, or for a data-line kind any data-line row (they share one); the oldest of several.
  const bool dataLine = IsDataLineKind(kind);
  std::int64_t matchedId = 0;
  const bool read =
      dataLine ? RunQuery(db, u"SELECT id,type FROM recent_chat order by last_time desc;"_qs)
               : RunQuery(db,
                          u"SELECT id,type FROM recent_chat WHERE type=? and from_id=? and "
                          u"createid=? and chatid=? order by last_time desc;"_qs,
                          {kind, peerId, creator, chatId});
  if (read) {
    while (db.NextRow() == 0) {
      // Rows come newest first and each match overwrites the last, so the oldest remains. With
      // data-line rows at times 30 and 10 and another kind at 20, the row of time 10 is taken.
      if (!dataLine || IsDataLineKind(db.GetInt64At(1))) matchedId = db.GetInt64At(0);
    }
    db.Finalize();
  }
  if (matchedId != 0) {
    // The data-line kinds share one row, so its type has to follow the latest message, for example
    // from 7 to 9. Its peer, creator and chat id stay as they were inserted.
    if (dataLine) {
      RunStatement(db,
                   u"UPDATE recent_chat SET title=?,content=?,type=?,last_time=? WHERE id=?;"_qs,
                   {title, content, kind, time, matchedId});
    } else {
      RunStatement(db, u"UPDATE recent_chat SET title=?,content=?,last_time=? WHERE id=?;"_qs,
                   {title, content, time, matchedId});
    }
    return;
  }

  // A new row: the rows beyond the list's limit, newest first, go once it is in.
  std::vector<std::int64_t> beyondLimit;
  // SQLite needs a LIMIT before an OFFSET, and -1 means no limit. With 152 rows stored, the 150
  // newest are skipped and the two oldest are listed. Listing them before the insert keeps the new
  // row out of the deletion, even when its time is older than the others'.
  if (RunQuery(db, u"SELECT id FROM recent_chat order by last_time desc LIMIT -1 OFFSET ?;"_qs,
               {kRecentChatLimit})) {
    while (db.NextRow() == 0)
      beyondLimit.push_back(db.GetInt64At(0));
    db.Finalize();
  }
  // A failed insert returns before the deletion, so no old row is lost without a new one in its
  // place.
  if (!RunStatement(db,
                    u"INSERT INTO recent_chat(id,type,from_id,createid,chatid,title,content,"
                    u"last_time) VALUES(NULL,?,?,?,?,?,?,?);"_qs,
                    {kind, peerId, creator, chatId, title, content, time}))
    return;
  if (beyondLimit.empty()) return;
  RunStatement(db,
               u"DELETE FROM recent_chat WHERE id in ("_qs +
                   SqlPlaceholders(static_cast<int>(beyondLimit.size())) + u")"_qs,
               SqlParams(beyondLimit.begin(), beyondLimit.end()));
}

// All four columns must match. For the shared data-line row that means the kind last saved,
// together with the peer, creator and chat id it was first inserted with.
void DeleteRecentChat(std::int32_t kind, std::uint32_t peerId, std::uint32_t creator,
                      std::uint32_t chatId) {
  ExecuteOnPath(
      MainDatabasePath(),
      u"DELETE FROM recent_chat WHERE type=? and from_id=? and createid=? and chatid=?"_qs,
      {kind, peerId, creator, chatId});
}

std::uint32_t GetNoHintMaxUpdateTime() {
  return static_cast<std::uint32_t>(
      QueryInt64OnPath(MainDatabasePath(), u"select max(update_time) from message_nohint"_qs));
}

// Appends to ids without clearing them, so a caller that reloads a list empties it first. Types
// other than 0 and 1 are logged and read nothing.
void LoadNoHintLists(std::int32_t type, std::vector<std::uint32_t>& ids) {
  if (type != 0 && type != 1) {
    LogSqlError(u"参数错误"_qs);
    return;
  }
  CSqlite db;
  if (db.Open(MainDatabasePath()) != 0) return;
  if (!RunQuery(db, type == 0 ? u"select from_id from message_nohint where type=0"_qs
                              : u"select from_id from message_nohint where type=1"_qs))
    return;
  while (db.NextRow() == 0)
    ids.push_back(static_cast<std::uint32_t>(db.GetInt64(u"from_id"_qs)));
}

std::int32_t InsertNoHint(std::int32_t type, std::uint32_t id, std::uint32_t time) {
  return InsertOnPath(MainDatabasePath(),
                      u"INSERT INTO message_nohint(type, from_id, update_time) VALUES(?, ?, ?)"_qs,
                      {type, id, time});
}

void DeleteNoHint(std::int32_t type, std::uint32_t id) {
  ExecuteOnPath(MainDatabasePath(), u"DELETE FROM message_nohint WHERE type=? and from_id=?"_qs,
                {type, id});
}

std::uint32_t GetTableMaxUpdateTime(const QString& path, SyncTable table) {
  QString name;
  // A table name cannot be a bound parameter, so it is joined into the SQL; it comes from these
  // literals alone, never from a caller's text.
  switch (table) {
    case SyncTable::PrivateReply:
      name = u"private_reply"_qs;
      break;
    case SyncTable::PublicReply:
      name = u"public_reply"_qs;
      break;
    case SyncTable::PublicFile:
      name = u"public_file"_qs;
      break;
  }
  CSqlite db;
  if (db.Open(path) != 0) return 0;
  if (!RunQuery(db, u"select max(update_time) from "_qs + name + u";"_qs) || db.NextRow() != 0)
    return 0;
  // The result column has no alias and is read by the text of its expression, so this name and the
  // query must change together.
  return static_cast<std::uint32_t>(db.GetInt64(u"max(update_time)"_qs));
}

std::int64_t GetMaxReceivedGroupSid(const QString& path) {
  return QueryInt64OnPath(path, u"select max(sid) from message_sid_recv where type=1"_qs);
}

// A stored point is returned as it is, even when it is 0; without such a row, the highest received
// group sid stands in for it.
std::int64_t GetMissedMessagesSince(const QString& path) {
  CSqlite db;
  if (db.Open(path) != 0) return 0;
  if (RunQuery(db, u"select sid from message_sid_recv where type=?"_qs, {kMissedPointType}) &&
      db.NextRow() == 0) {
    return db.GetInt64At(0);
  }
  db.Finalize();
  return GetMaxReceivedGroupSid(path);
}

// Replaces the point by deleting and inserting, so one row of its type remains. The caller should
// hold both in one transaction: an insert that fails after a committed delete would leave no point
// at all.
bool WriteMissedMessagesPoint(CSqlite& db, std::int64_t sid, std::uint32_t time) {
  return RunStatement(db, u"DELETE FROM message_sid_recv WHERE type=?"_qs, {kMissedPointType}) &&
         RunStatement(db,
                      u"INSERT INTO message_sid_recv (id,sid,type,msgtype,createid,chatid,"
                      u"update_time) VALUES(NULL,?,?,0,0,0,?)"_qs,
                      {sid, kMissedPointType, time});
}

// Pins the starting point. Without a stored one, a highest group sid of 500 is written down, so
// that messages received later, say 510, no longer move the point forward.
std::int64_t FixMissedMessagesPoint(const QString& path) {
  const std::int64_t since = GetMissedMessagesSince(path);
  if (QueryInt64OnPath(path, u"select count(*) from message_sid_recv where type=?"_qs,
                       {kMissedPointType}) == 0) {
    WriteOnPath(path, [since](CSqlite& db) { return WriteMissedMessagesPoint(db, since, 0); });
  }
  return since;
}

void ForgetReceivedSids() {
  // The queue is cleared along with the sets: an entry left in it could later erase the same id
  // loaded from another database.
  std::lock_guard<std::mutex> guard(Received().lock);
  Received().session.clear();
  Received().notified.clear();
  Received().added.clear();
}

void LoadReceivedSids(const QString& path) {
  CSqlite db;
  if (db.Open(path) != 0) return;
  FillReceivedSet(db, u"select sid from message_sid_recv where type=0"_qs, 0);
  FillReceivedSet(
      db, u"select sid from message_sid_recv where type=1 order by update_time desc limit 200"_qs,
      1);
}

bool IsSidInReceivedSet(std::int32_t type, std::int64_t sid) {
  std::lock_guard<std::mutex> guard(Received().lock);
  return Received().Of(type).count(sid) != 0;
}

// The caller passes now and must not let it run backwards, because the removal looks at the front
// of the queue and stops at the first entry that is still young.
void AddToReceivedSet(std::int32_t type, std::int64_t sid,
                      std::chrono::steady_clock::time_point now) {
  std::lock_guard<std::mutex> guard(Received().lock);
  ReceivedSids& sids = Received();
  sids.Of(type).insert(sid);
  if (type == 0) return;
  // Every message of a session comes here: what its table holds for certain goes, so that the
  // set does not grow with every message received.
  sids.added.emplace_back(now, sid);
  // Say 200 ids are loaded and three others are added at 0, 10 and 130 seconds. At the third the
  // set holds 203: the first is 130 seconds old and goes, the second is exactly 120 and stays,
  // which ends the loop.
  while (sids.notified.size() > kLoadedReceivedIds && !sids.added.empty() &&
         now - sids.added.front().first > kAddedIdsKept) {
    sids.notified.erase(sids.added.front().second);
    sids.added.pop_front();
  }
}

// False means either that no row has this sid or that the database could not be read.
bool IsMessageSidReceived(std::int64_t sid) {
  // Asked on the connection's thread for every message received: through a connection of that
  // thread's own, kept open, so that it never waits for the user-interface thread's batches of
  // writes on the shared handle (it sees what they committed; the ids received in this session
  // are in memory, IsSidInReceivedSet).
  struct OwnConnection {
    QString path;
    std::uint64_t generation = 0;
    bool open = false;
    CSqlite db;
  };
  thread_local OwnConnection own;
  const QString path = MainDatabasePath();
  // Taken before the open, so that a change of generation during the open shows as a mismatch at
  // the next call and the connection is opened again.
  const std::uint64_t generation = CSqlite::SharedHandlesGeneration();
  // A failed open leaves open false, so the next call tries again; a changed path or generation
  // drops the old connection first.
  if (!own.open || own.path != path || own.generation != generation) {
    own.db.Close();
    own.path = path;
    own.generation = generation;
    own.open = !path.isEmpty() && own.db.OpenOwnConnection(path) == 0;
  }
  if (!own.open) return false;
  bool received = false;
  if (RunQuery(own.db, u"select count(*) from message_sid_recv where sid=?"_qs, {sid}) &&
      own.db.NextRow() == 0)
    received = own.db.GetInt64At(0) > 0;
  // The connection outlives the call, so the statement must not: an unfinished read would keep
  // SQLite's read transaction open between messages.
  own.db.Finalize();
  return received;
}

// Tells whether there is any visitor at all, not how many.
bool CountVisitors() {
  return QueryInt64OnPath(MainDatabasePath(), u"select count(*) from visitor"_qs) > 0;
}

void SaveShowDepartment(const QString& departmentIds, std::uint32_t time) {
  CSqlite db;
  if (db.Open(MainDatabasePath()) != 0) return;
  std::int64_t rowId = 0;
  if (db.ExecuteQuery(u"SELECT id FROM show_department;"_qs) == 0) {
    while (rowId == 0 && db.NextRow() == 0)
      rowId = db.GetInt64(u"id"_qs);
    db.Finalize();
  }
  if (rowId == 0) {
    // The fixed id 1 is the one GetShowDepartment selects by.
    RunStatement(db, u"INSERT INTO show_department(id,show,update_time) VALUES(1,?,?);"_qs,
                 {departmentIds, time});
  } else {
    RunStatement(db, u"UPDATE show_department SET show=?,update_time=? WHERE id=?;"_qs,
                 {departmentIds, time, rowId});
  }
}

// Handed out by reference and without a lock, unlike the received sets. Each successful
// GetShowDepartment replaces the contents, so iterators into the map do not survive that call.
std::map<std::int32_t, std::uint32_t>& ShowDepartmentMap() {
  static std::map<std::int32_t, std::uint32_t> departments;
  return departments;
}

std::uint32_t GetShowDepartment() {
  CSqlite db;
  if (db.Open(MainDatabasePath()) != 0) return 0;
  if (!RunQuery(db, u"SELECT show,update_time FROM show_department WHERE id=1;"_qs) ||
      db.NextRow() != 0)
    return 0;
  const auto time = static_cast<std::uint32_t>(db.GetInt64(u"update_time"_qs));
  std::map<std::int32_t, std::uint32_t>& departments = ShowDepartmentMap();
  // Cleared only once a row has been read, so a failed read keeps the previous departments. Every
  // id gets the row's one time: ids 3 and 8 with time 50 give 3 to 50 and 8 to 50.
  departments.clear();
  for (std::int64_t id : ParseIdList(db.GetText(u"show"_qs)))
    departments[static_cast<std::int32_t>(id)] = time;
  return time;
}

// Returns the new row's id, or 0 on failure. The parameters are built before anything is deleted,
// so rights that cannot be bound leave the stored row in place.
std::int32_t SaveContactPrivileges(const ContactPrivileges& rights) {
  const QString insert =
      u"INSERT INTO contactpriv(vote, affiche_send,affiche_delete,update_time) "
      u"VALUES(?,?,?,?);"_qs;
  const std::optional<SqlParams> params = ColumnParams(insert, rights, kContactPrivilegesColumns);
  CSqlite db;
  if (!params || db.Open(MainDatabasePath()) != 0) return 0;
  RunStatement(db, u"delete from contactpriv;"_qs);
  if (!RunStatement(db, insert, *params)) return 0;
  return LastInsertId32(db);
}

void GetContactPrivileges(ContactPrivileges& rights) {
  CSqlite db;
  if (db.Open(MainDatabasePath()) != 0) return;
  if (!RunQuery(db, u"select * from contactpriv;"_qs)) return;
  // Each row is read into the same object, so the last would win; an empty table leaves the rights
  // as the caller set them.
  while (db.NextRow() == 0)
    ReadColumns(db, rights, kContactPrivilegesColumns);
}
