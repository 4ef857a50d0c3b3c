#include "SchemaUpgrade.h"

#include "ConversationCounts.h"
#include "HistorySearchIndex.h"
#include "Log.h"
#include "TipMessage.h"
#include "Sqlite.h"
#include "UserFolders.h"

namespace {

constexpr const char* kLogSource = "SqlFun";

struct SchemaObject {
  const char16_t* kind;  // "table" or "index"
  const char16_t* name;
  const char16_t* create;
  const char16_t* failure;
};

// The feed tables and their indexes (the same definitions as resources/templates/dongtai.sql).
const SchemaObject kFeedObjects[] = {
    {u"table", u"dongtai",
     u"CREATE TABLE dongtai (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, sid INTEGER NOT NULL, "
     u"domain TEXT NOT NULL, source_type INTEGER NULL, source_contactid INTEGER NOT NULL, "
     u"source_sid INTEGER NOT NULL, contactid INTEGER NOT NULL, content TEXT NOT NULL, "
     u"at_id TEXT NOT NULL, recv_type INTEGER NOT NULL, recv_department TEXT NOT NULL, "
     u"position TEXT NOT NULL, position_text TEXT NOT NULL, state INTEGER NOT NULL, "
     u"issue_time INTEGER NOT NULL, comment_time INTEGER NOT NULL);",
     u"创建dongtai表失败\r\n"},
    {u"index", u"dongtai_sid", u"create index dongtai_sid on dongtai(sid);",
     u"创建dongtai表索引失败\r\n"},
    {u"index", u"dongtai_issue_time", u"create index dongtai_issue_time on dongtai(issue_time);",
     u"创建dongtai表索引失败\r\n"},
    {u"index", u"dongtai_contactid", u"create index dongtai_contactid on dongtai(contactid);",
     u"创建dongtai表索引失败\r\n"},
    // The list pages count an item's forwards.
    {u"index", u"dongtai_source_sid", u"create index dongtai_source_sid on dongtai(source_sid);",
     u"创建dongtai表索引失败\r\n"},
    {u"table", u"dongtai_at",
     u"CREATE TABLE dongtai_at (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
     u"sid INTEGER NOT NULL, type INTEGER NOT NULL, position INTEGER NULL, "
     u"contactid INTEGER NOT NULL);",
     u"创建dongtai_at表失败\r\n"},
    {u"index", u"dongtai_at_sid", u"create index dongtai_at_sid on dongtai_at(sid);",
     u"创建dongtai_at表索引失败\r\n"},
    {u"table", u"dongtai_attach",
     u"CREATE TABLE dongtai_attach (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
     u"sid INTEGER NOT NULL, fileid INTEGER NOT NULL, filesize INTEGER NULL, "
     u"pic_length INTEGER NOT NULL, pic_width INTEGER NOT NULL);",
     u"创建dongtai_attach表失败\r\n"},
    {u"index", u"dongtai_attach_sid", u"create index dongtai_attach_sid on dongtai_attach(sid);",
     u"创建dongtai_attach表索引失败\r\n"},
    {u"table", u"dongtai_comment",
     u"CREATE TABLE dongtai_comment (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
     u"sid INTEGER NOT NULL, dongtai_sid INTEGER NOT NULL, contactid INTEGER NULL, "
     u"type INTEGER NOT NULL, content TEXT NOT NULL, at_id TEXT NOT NULL, "
     u"reply_id INTEGER NOT NULL, reply_comment_id INTEGER NOT NULL, "
     u"comment_time INTEGER NOT NULL, state INTEGER NOT NULL);",
     u"创建dongtai_comment表失败\r\n"},
    {u"index", u"dongtai_comment_sid", u"create index dongtai_comment_sid on dongtai_comment(sid);",
     u"创建dongtai_comment表索引失败\r\n"},
    // The list pages and the detail page read an item's comments and likes.
    {u"index", u"dongtai_comment_dongtai_sid",
     u"create index dongtai_comment_dongtai_sid on dongtai_comment(dongtai_sid);",
     u"创建dongtai_comment表索引失败\r\n"},
    {u"table", u"dongtai_message",
     u"CREATE TABLE dongtai_message (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
     u"dongtai_sid INTEGER NOT NULL, comment_sid INTEGER NOT NULL, fromid INTEGER NULL, "
     u"type INTEGER NOT NULL, update_time INTEGER NOT NULL, state INTEGER NOT NULL, "
     u"read_state INTEGER NOT NULL);",
     u"创建dongtai_message表失败\r\n"},
    {u"index", u"dongtai_message_update_time",
     u"create index dongtai_message_update_time on dongtai_message(update_time);",
     u"创建dongtai_message表索引失败\r\n"},
    {u"table", u"dongtai_recentat",
     u"CREATE TABLE dongtai_recentat (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
     u"contactid INTEGER NOT NULL, update_time INTEGER NOT NULL);",
     u"创建dongtai_recentat表失败\r\n"},
};

// The same definition as resources/templates/user.sql.
const SchemaObject kCustomGroup = {
    u"table", u"customgroup",
    u"CREATE TABLE customgroup (id INTEGER PRIMARY KEY, sid INTEGER, pc_id INTEGER, name TEXT, "
    u"member TEXT, orderid INTEGER, chatid INTEGER DEFAULT 0, create_time INTEGER, "
    u"update_time INTEGER);",
    u"创建customgroup表失败\r\n"};

const SchemaObject kPublicGroupAdmin = {
    u"table", u"publicgroup_admin",
    u"CREATE TABLE publicgroup_admin (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, admin TEXT, "
    u"domain TEXT, update_time INTEGER);",
    u"创建publicgroup_admin表失败\r\n"};

// The indexes of the main database, before and after publicgroup_admin.
const SchemaObject kMainIndexesBefore[] = {
    {u"index", u"broadcastlog_logtime_index",
     u"CREATE  INDEX MAIN.[broadcastlog_logtime_index] On [broadcastlog] ([logtime]);",
     u"创建broadcastlog_logtime_index索引失败\r\n"},
    {u"index", u"broadcastlog_sender_index",
     u"CREATE  INDEX MAIN.[broadcastlog_sender_index] On [broadcastlog]([sender] ) ;",
     u"创建broadcastlog_sender_index索引失败\r\n"},
    {u"index", u"filelognew_logtime_index",
     u"CREATE  INDEX MAIN.[filelognew_logtime_index] On [filelognew]([logtime]);",
     u"创建filelognew_logtime_index索引失败\r\n"},
    {u"index", u"filelognew_sender_index",
     u"CREATE  INDEX MAIN.[filelognew_sender_index] On [filelognew] ([sender] ) ;",
     u"创建filelognew_sender_index索引失败\r\n"},
    {u"index", u"multilogatt_logtime_index",
     u"CREATE  INDEX MAIN.[multilogatt_logtime_index] On [multilogatt] ([logtime] ) ;",
     u"创建multilogatt_logtime_index索引失败\r\n"},
    {u"index", u"multilogatt_multilogid_index",
     u"CREATE  INDEX MAIN.[multilogatt_multilogid_index] On [multilogatt] ([multilog_id] ) ;",
     u"创建multilogatt_multilogid_index索引失败\r\n"},
    {u"index", u"singlelog_logtime_index",
     u"CREATE  INDEX MAIN.[singlelog_logtime_index] On [singlelog] ([logtime] ) ;",
     u"创建singlelog_logtime_index索引失败\r\n"},
    {u"index", u"singlelog_partner_index",
     u"CREATE  INDEX MAIN.[singlelog_partner_index] On [singlelog] ([partner] ) ;",
     u"创建singlelog_partner_index索引失败\r\n"},
    // The one-to-one history page reads a conversation by either side.
    {u"index", u"singlelog_sender_index",
     u"CREATE  INDEX MAIN.[singlelog_sender_index] On [singlelog] ([sender] ) ;",
     u"创建singlelog_sender_index索引失败\r\n"},
    {u"index", u"singlelog_recver_index",
     u"CREATE  INDEX MAIN.[singlelog_recver_index] On [singlelog] ([recver] ) ;",
     u"创建singlelog_recver_index索引失败\r\n"},
    // A conversation's pages are read from both sides in time order; the kind of each row and
    // the other side are in the index too, so that counting a conversation reads no table row.
    {u"index", u"singlelog_sender_logtime_type_index",
     u"CREATE  INDEX MAIN.[singlelog_sender_logtime_type_index] On [singlelog] "
     u"([sender],[logtime],[chat_type],[recver]);",
     u"创建singlelog_sender_logtime_type_index索引失败\r\n"},
    {u"index", u"singlelog_recver_logtime_type_index",
     u"CREATE  INDEX MAIN.[singlelog_recver_logtime_type_index] On [singlelog] "
     u"([recver],[logtime],[chat_type],[sender]);",
     u"创建singlelog_recver_logtime_type_index索引失败\r\n"},
    {u"index", u"multilogatt_multilogid_logtime_index",
     u"CREATE  INDEX MAIN.[multilogatt_multilogid_logtime_index] On [multilogatt] "
     u"([multilog_id],[logtime]);",
     u"创建multilogatt_multilogid_logtime_index索引失败\r\n"},
    {u"index", u"systemlog_logtime_index",
     u"CREATE  INDEX MAIN.[systemlog_logtime_index] On [systemlog] ([logtime] ) ;",
     u"创建systemlog_logtime_index索引失败"},
};

const SchemaObject kMainIndexesAfter[] = {
    {u"index", u"ifriend_friendid",
     u"CREATE  INDEX MAIN.[ifriend_friendid] On [friend] ([friendid]);",
     u"创建ifriend_friendid索引失败\r\n"},
    {u"index", u"vote_sid", u"CREATE  INDEX MAIN.[vote_sid] On [vote] ([sid]);",
     u"创建vote_sid索引失败\r\n"},
    {u"index", u"vote_option_sid",
     u"CREATE  INDEX MAIN.[vote_option_sid] On [vote_option] ([sid]);",
     u"创建vote_option_sid索引失败\r\n"},
    {u"index", u"vote_statistics_sid",
     u"CREATE  INDEX MAIN.[vote_statistics_sid] On [vote_statistics] ([sid]);",
     u"创建vote_statistics_sid索引失败\r\n"},
    // The name ends with a blank; probe and create use it as it stands.
    {u"index", u"vote_comment_sid ",
     u"CREATE  INDEX MAIN.[vote_comment_sid ] On [vote_comment] ([sid]);",
     u"创建vote_comment_sid 索引失败\r\n"},
    {u"index", u"visitor_update_time",
     u"CREATE  INDEX MAIN.[visitor_update_time] On [visitor] ([update_time]);",
     u"创建visitor_update_time索引失败\r\n"},
    // Every received message's id is looked up among the ids received before (a repeat is
    // dropped): by the index, not by reading every id ever received.
    {u"index", u"message_sid_recv_sid_index",
     u"CREATE  INDEX MAIN.[message_sid_recv_sid_index] On [message_sid_recv] ([sid]);",
     u"创建message_sid_recv_sid_index索引失败\r\n"},
    // Every received message finds its conversation's row of the recent list, and a new row
    // drops the rows beyond the list's length, newest first: by index, neither by reading nor
    // by sorting every row.
    {u"index", u"recent_chat_from_index",
     u"CREATE  INDEX MAIN.[recent_chat_from_index] On [recent_chat] ([from_id]);",
     u"创建recent_chat_from_index索引失败\r\n"},
    {u"index", u"recent_chat_last_time_index",
     u"CREATE  INDEX MAIN.[recent_chat_last_time_index] On [recent_chat] ([last_time]);",
     u"创建recent_chat_last_time_index索引失败\r\n"},
};

// Indexes that the ones above replace: dropped once their successors exist.
const char16_t* const kRetiredMainIndexes[] = {u"singlelog_sender_logtime_index",
                                               u"singlelog_recver_logtime_index"};

// The user is told through the main window, which shows the text in a message box.
void PostNotice(const QString& text) {
  PostTip(text);
}

// The object exists only when the probe prepares, gives a row and counts more than 0.
bool Exists(CSqlite& db, const SchemaObject& object) {
  bool exists = false;
  if (db.ExecuteQuery(QStringLiteral("SELECT COUNT(*) FROM sqlite_master where type=? and name=?"),
                      {object.kind, object.name}) == 0 &&
      db.NextRow() == 0) {
    exists = db.GetIntAt(0) != 0;
  }
  db.Finalize();
  return exists;
}

// Creates the object when missing; false when the create failed (logged).
bool Ensure(CSqlite& db, const SchemaObject& object, bool* created = nullptr) {
  if (created) *created = false;
  if (Exists(db, object)) return true;
  if (db.Execute(QString::fromUtf16(object.create)) != 0) {
    LogError(kLogSource, __LINE__, QStringView(object.failure));
    return false;
  }
  if (created) *created = true;
  return true;
}

// Drops an index when it exists; a failure is logged (the next start tries again).
void DropIndex(CSqlite& db, const QString& name) {
  if (db.Execute(QStringLiteral("DROP INDEX IF EXISTS MAIN.[%1];").arg(name)) != 0)
    LogError(kLogSource, __LINE__, u"drop index %s: %s\r\n", name, db.GetErrorMessage());
}

// After an open that failed with a handle (a key failure), the connection's error text.
void LogOpenFailure(CSqlite& db) {
  if (db.Handle()) LogError(kLogSource, __LINE__, u"%s\r\n", db.GetErrorMessage());
}

}  // namespace

CSqlite& FeedDatabase() {
  static CSqlite feed;
  return feed;
}

std::recursive_mutex& FeedDatabaseMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

void CloseFeedDatabase() {
  std::lock_guard lock(FeedDatabaseMutex());
  FeedDatabase().Close();
}

bool UpgradeDatabases(const QString& mainDbPath, const QString& userDbPath) {
  {
    std::lock_guard lock(FeedDatabaseMutex());
    CSqlite& feed = FeedDatabase();
    if (feed.Open(UserFolders::FeedDbPath()) == 0) {
      for (const SchemaObject& object : kFeedObjects)
        Ensure(feed, object);
    }
  }

  CSqlite db;
  if (db.Open(userDbPath) != 0) {
    LogOpenFailure(db);
  } else if (!Ensure(db, kCustomGroup)) {
    PostNotice(QStringLiteral("创建customgroup表失败"));
  }
  db.Close();

  if (db.Open(mainDbPath) != 0) return true;
  bool indexesMade = true;
  for (const SchemaObject& object : kMainIndexesBefore)
    indexesMade = Ensure(db, object) && indexesMade;
  if (indexesMade) {
    for (const char16_t* name : kRetiredMainIndexes)
      DropIndex(db, QString::fromUtf16(name));
  }
  bool created = false;
  if (!Ensure(db, kPublicGroupAdmin, &created)) {
    PostNotice(QStringLiteral("创建publicgroup_admin表失败"));
  } else if (created &&
             db.Execute(QStringLiteral("insert into publicgroup_admin (id) values (NULL);")) != 0) {
    PostNotice(QStringLiteral("表publicgroup_admin插入空记录失败"));
    LogError(kLogSource, __LINE__, u"表publicgroup_admin插入空记录失败\r\n");
  }
  for (const SchemaObject& object : kMainIndexesAfter)
    Ensure(db, object);
  EnsureConversationCounts(db);
  EnsureHistorySearchIndex(db, mainDbPath);
  db.Close();
  return true;
}

void UpgradeNoteTable(const QString& noteDbPath) {
  CSqlite db;
  if (db.Open(noteDbPath) != 0) {
    LogOpenFailure(db);
    return;
  }
  bool upToDate = false;
  if (db.ExecuteQuery(QStringLiteral("SELECT COUNT(*) FROM sqlite_master where type='table' and "
                                     "name='note' and sql like '%deldata%';")) == 0 &&
      db.NextRow() == 0) {
    upToDate = db.GetIntAt(0) > 0;
  }
  db.Finalize();
  if (!upToDate) {
    static const struct {
      const char16_t* sql;
      const char16_t* failure;
    } kColumns[] = {
        {u"Alter table note add column 'deldata' INTEGER default 0;",
         u"note表添加字段deldata失败\r\n"},
        {u"Alter table note add column 'mode' INTEGER  default 0;", u"note表添加字段mode失败\r\n"},
        {u"Alter table note add column 'pid' INTEGER  default 0;", u"note表添加字段pid失败\r\n"},
    };
    for (const auto& column : kColumns) {
      if (db.Execute(QString::fromUtf16(column.sql)) != 0) {
        LogError(kLogSource, __LINE__, QStringView(column.failure));
      }
    }
  }
  db.Close();
}
