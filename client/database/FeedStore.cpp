/*
 * Reads and writes the feed tables over one shared connection. Queries go through ForEachFeedRow
 * and writes through RunFeedStatement, and both take the connection's mutex for one statement. The
 * column tables tie column names to record fields: ReadRecords uses them to fill records from
 * rows, RunFeedRecord to bind a record's fields to a statement. SaveFeed alone groups its
 * statements under one lock and one transaction; the other operations lock anew for each
 * statement.
 */
#include "FeedStore.h"

#include <mutex>
#include <optional>
#include <type_traits>

#include "ColumnTable.h"
#include "LikePattern.h"
#include "Log.h"
#include "SchemaUpgrade.h"
#include "SqlTransaction.h"
#include "Sqlite.h"

namespace {

using Params = std::vector<SqlValue>;

// Runs a query on the feed connection and hands every row to read.
template <typename Read>
bool ForEachFeedRow(const QString& sql, const Params& params, Read read) {
  // Held until the last row is read. SaveFeed calls the write helper with this mutex already
  // locked, so it has to be one that the same thread can lock again.
  std::lock_guard lock(FeedDatabaseMutex());
  CSqlite& db = FeedDatabase();
  if (db.ExecuteQuery(sql, params) != 0) {
    LogError(__FILE__, __LINE__, db.GetErrorMessage());
    return false;
  }
  // NextRow and Finalize name no statement: the connection object carries the current query, so
  // read must not start another one on it.
  while (db.NextRow() == 0)
    read(static_cast<const CSqlite&>(db));
  // Ends the statement before the lock is released, so the next user of the connection finds no
  // open query.
  db.Finalize();
  return true;
}

// Runs one write; false (logged) when it failed.
bool RunFeedStatement(const QString& sql, const Params& params) {
  std::lock_guard lock(FeedDatabaseMutex());
  CSqlite& db = FeedDatabase();
  if (db.Execute(sql, params) == 0) return true;
  LogError(__FILE__, __LINE__, u"%s\r\n", db.GetErrorMessage());
  return false;
}

// The first column of the query's first row into value; unchanged when there is no row or
// the query failed.
void QueryInt(std::int32_t& value, const QString& sql, const Params& params) {
  // A count gives one row even when nothing matches, so value then becomes 0 and does not keep its
  // old number.
  ForEachFeedRow(sql, params, [&](const CSqlite& db) { value = db.GetIntAt(0); });
}

// A failed query also reads as "no such row".
bool RowExists(const QString& sql, const Params& params) {
  bool found = false;
  ForEachFeedRow(sql, params, [&](const CSqlite&) { found = true; });
  return found;
}

// The fields of the feed records by column name (ColumnTable.h).
constexpr Column<FeedItem> kItemColumns[] = {
    {u"id", &FeedItem::id},
    {u"sid", &FeedItem::sid},
    {u"domain", &FeedItem::domain},
    {u"source_type", &FeedItem::source_type},
    {u"source_contactid", &FeedItem::source_contactid},
    {u"source_sid", &FeedItem::source_sid},
    {u"contactid", &FeedItem::contactid},
    {u"content", &FeedItem::content},
    {u"at_id", &FeedItem::at_id},
    {u"recv_type", &FeedItem::recv_type},
    {u"recv_department", &FeedItem::recv_department},
    {u"position", &FeedItem::position},
    {u"position_text", &FeedItem::position_text},
    {u"state", &FeedItem::state},
    {u"issue_time", &FeedItem::issue_time},
    {u"comment_time", &FeedItem::comment_time},
};

// Shared by the select * reads and the inserts, so a new column of the table needs its entry here
// as well as its place in the insert text.
constexpr Column<FeedComment> kCommentColumns[] = {
    {u"id", &FeedComment::id},
    {u"sid", &FeedComment::sid},
    {u"dongtai_sid", &FeedComment::dongtai_sid},
    {u"contactid", &FeedComment::contactid},
    {u"type", &FeedComment::type},
    {u"content", &FeedComment::content},
    {u"at_id", &FeedComment::at_id},
    {u"reply_id", &FeedComment::reply_id},
    {u"reply_comment_id", &FeedComment::reply_comment_id},
    {u"comment_time", &FeedComment::comment_time},
    {u"state", &FeedComment::state},
};

constexpr Column<FeedAttachment> kAttachmentColumns[] = {
    {u"id", &FeedAttachment::id},
    {u"sid", &FeedAttachment::sid},
    {u"fileid", &FeedAttachment::fileid},
    {u"filesize", &FeedAttachment::filesize},
    {u"pic_length", &FeedAttachment::pic_length},
    {u"pic_width", &FeedAttachment::pic_width},
};

constexpr Column<FeedMention> kMentionColumns[] = {
    {u"id", &FeedMention::id},
    {u"sid", &FeedMention::sid},
    {u"type", &FeedMention::type},
    {u"position", &FeedMention::position},
    {u"contactid", &FeedMention::contactid},
};

constexpr Column<FeedMessage> kMessageColumns[] = {
    {u"id", &FeedMessage::id},
    {u"dongtai_sid", &FeedMessage::dongtai_sid},
    {u"comment_sid", &FeedMessage::comment_sid},
    {u"fromid", &FeedMessage::fromid},
    {u"type", &FeedMessage::type},
    {u"update_time", &FeedMessage::update_time},
    {u"state", &FeedMessage::state},
    {u"read_state", &FeedMessage::read_state},
};

// Matches the two-column selects of the update check; the other fields of a post are not read
// there.
constexpr Column<FeedCheckEntry> kCheckEntryColumns[] = {
    {u"sid", &FeedCheckEntry::sid},
    {u"comment_time", &FeedCheckEntry::comment_time},
};

// RunFeedStatement with the parameters bound from the record's fields by column.
template <typename Record>
bool RunFeedRecord(const QString& sql, const Record& record,
                   std::type_identity_t<ColumnTable<Record>> table) {
  // The placeholders follow the SQL text, not the order of the table: "set state=? where sid=?"
  // takes state first, although kItemColumns lists sid before it. Without parameters nothing is
  // run and the result is false. The type_identity_t keeps the table out of template deduction, so
  // that a plain array converts to ColumnTable.
  const std::optional<Params> params = ColumnParams(sql, record, table);
  return params && RunFeedStatement(sql, *params);
}

// Appends one record per row of the query.
template <typename Record>
void ReadRecords(const QString& sql, const Params& params, std::vector<Record>& records,
                 std::type_identity_t<ColumnTable<Record>> table) {
  // Appends without clearing, so records the caller already holds stay in front.
  ForEachFeedRow(sql, params, [&](const CSqlite& db) { records.push_back(ReadRecord(db, table)); });
}

}  // namespace

// The offset counts posts, not pages: 40 skips two pages of 20 and gives the 41st to the 60th
// newest post.
void GetFeedPage(std::vector<FeedItem>& items, int offset) {
  ReadRecords(u"select * from dongtai where state=0 order by issue_time DESC limit ? offset ?;"_qs,
              {kFeedPageSize, offset}, items, kItemColumns);
}

void GetFeedBySid(FeedItem& item, std::int32_t sid) {
  ForEachFeedRow(u"select * from dongtai where state=0 and sid=?;"_qs, {sid},
                 [&](const CSqlite& db) { ReadColumns(db, item, kItemColumns); });
}

void GetContactFeedPage(std::int32_t contactId, int offset, const QString& search,
                        std::vector<FeedItem>& items) {
  // Without a search text the content is not tested at all, so posts whose content is NULL stay in
  // the list; a LIKE would drop them.
  if (search.isEmpty()) {
    ReadRecords(
        u"select * from dongtai where contactid=? and state=0 order by issue_time DESC "
        u"limit ? offset ?;"_qs,
        {contactId, kFeedPageSize, offset}, items, kItemColumns);
    return;
  }
  // The C++ literal '\\' reaches the engine as a single backslash, which must be the sign
  // LikeContainsPattern puts before % and _.
  ReadRecords(
      u"select * from dongtai where contactid=? and state=0 and content like ? "
      u"ESCAPE '\\' order by issue_time DESC limit ? offset ?;"_qs,
      {contactId, LikeContainsPattern(search), kFeedPageSize, offset}, items, kItemColumns);
}

void GetFeedDetail(std::vector<FeedComment>& comments, std::int32_t sid,
                   std::vector<FeedAttachment>& attachments, std::int32_t& forwards,
                   std::int32_t& likes) {
  // The sid>=0 test leaves out the user's own comments that still wait for their answer (-1).
  ReadRecords(
      u"select * from dongtai_comment where state=0 and type=0 and dongtai_sid=? and sid>=0;"_qs,
      {sid}, comments, kCommentColumns);
  ReadRecords(u"select * from dongtai_attach where sid=?;"_qs, {sid}, attachments,
              kAttachmentColumns);
  // Posts that forward this one carry its sid in source_sid.
  QueryInt(forwards, u"select count(id) from dongtai where source_sid=? and state=0"_qs, {sid});
  CountLikes(likes, sid);
}

// The inner select finds the post that owns the picture, the outer one lists that post's pictures,
// the given one included. An unknown fileid makes the inner select NULL, which equals nothing, so
// no ids are added. The ids are read as 64 bits because an unsigned one such as 3000000000 does
// not fit a signed 32-bit number.
void GetFeedSiblingFileIds(std::vector<std::uint32_t>& fileIds, std::uint32_t fileId) {
  ForEachFeedRow(
      u"select fileid from dongtai_attach where sid=(select sid from dongtai_attach where "
      u"fileid=?);"_qs,
      {fileId},
      [&](const CSqlite& db) { fileIds.push_back(static_cast<std::uint32_t>(db.GetInt64At(0))); });
}

// Does not test the state, so deleted and unconfirmed forwards count too; the number in
// GetFeedDetail covers live ones only.
void CountForwards(std::int32_t& count, std::int32_t sid) {
  QueryInt(count, u"select count(id) from dongtai where source_sid=?"_qs, {sid});
}

void CountLikes(std::int32_t& count, std::int32_t sid) {
  QueryInt(count,
           u"select count(id) from dongtai_comment where state=0 and type=1 and dongtai_sid=?"_qs,
           {sid});
}

// Always written: a failed query gives false, unlike the counts, which then keep their old value.
void HasOwnLike(bool& liked, std::int32_t sid, std::int32_t ownId) {
  liked = RowExists(
      u"select id from dongtai_comment where state=0 and type=1 and dongtai_sid=? "
      u"and contactid=?"_qs,
      {sid, ownId});
}

// A live like that the server has not confirmed gives -1, so a non-zero result is not yet a server
// sid.
void GetOwnLikeSid(std::int32_t& likeSid, std::int32_t sid, std::int32_t contactId) {
  likeSid = 0;
  QueryInt(likeSid,
           u"select sid from dongtai_comment where type=1 and state=0 and contactid=? and "
           u"dongtai_sid=?;"_qs,
           {contactId, sid});
}

// The inner select leads from the comment to its post. Own comments still at sid -1 are counted
// here, while the list of GetFeedDetail leaves them out.
void CountCommentsOfThread(std::int32_t& count, std::int32_t commentSid) {
  count = 0;
  QueryInt(count,
           u"select count(*) from dongtai_comment where state=0 and type=0 and dongtai_sid "
           u"IN(select dongtai_sid from dongtai_comment where sid=?);"_qs,
           {commentSid});
}

// SQLite takes a negative limit as no limit, so n must not be negative if the list is to stay
// short.
void GetLatestFeedSids(std::vector<FeedCheckEntry>& entries, int n) {
  ReadRecords(
      u"select sid,comment_time from dongtai where state=0 order by issue_time DESC limit ?"_qs,
      {n}, entries, kCheckEntryColumns);
}

void GetContactFeedSids(std::vector<FeedCheckEntry>& entries, int n, std::int32_t contactId) {
  // The newest live posts, as for the home list: these are the ones a personal page shows.
  ReadRecords(
      u"select sid,comment_time from dongtai where contactid=? and state=0 order "
      u"by issue_time DESC limit ?"_qs,
      {contactId, n}, entries, kCheckEntryColumns);
}

// Withdrawn notifications come along as well, since the state is not tested; the caller sees it in
// the record.
void GetFeedMessagePage(std::vector<FeedMessage>& messages, int n) {
  ReadRecords(u"select * from dongtai_message order by update_time desc limit ? offset 0;"_qs, {n},
              messages, kMessageColumns);
}

void GetFeedMessageMaxTime(std::int32_t& time) {
  time = 0;
  QueryInt(time, u"select max(update_time) from dongtai_message;"_qs, {});
}

// Looks at every stored post, also deleted and unconfirmed ones, unlike the page queries.
void GetFeedMaxIssueTime(std::int32_t& time) {
  time = 0;
  QueryInt(time, u"select max(issue_time) from dongtai;"_qs, {});
}

// A sid that is not stored matches no row and is passed over without an error; SaveFeed is the one
// that inserts.
void UpdateFeed(const std::vector<FeedItem>& items) {
  for (const FeedItem& item : items) {
    RunFeedRecord(
        u"update dongtai set domain=?,source_type=?,source_contactid=?,source_sid=?,content=?,"
        u"at_id=?,recv_type=?,recv_department=?,position=?,position_text=?,state=?,"
        u"issue_time=?,comment_time=? where sid=?"_qs,
        item, kItemColumns);
  }
}

void SaveFeed(const std::vector<FeedItem>& items) {
  // A list answer of a thousand items is one commit, not one for each statement; a failed
  // statement still leaves the others (the engine undoes that statement alone).
  std::lock_guard lock(FeedDatabaseMutex());
  // Declared after the lock, so it is destroyed first, while no other thread can slip a statement
  // into the open transaction.
  SqlTransaction transaction(FeedDatabase());
  for (const FeedItem& item : items) {
    // A stored sid takes the state; one that no row has is inserted. A failed update is
    // logged and inserts nothing.
    if (!RunFeedRecord(u"update dongtai set state=? where sid=?"_qs, item, kItemColumns) ||
        FeedDatabase().ChangedRows() > 0)
      continue;
    // Reached only when the update ran and matched no row. SQLite counts a matched row as changed
    // even if the state was the same, so a known post is not inserted twice. With sid 7 stored and
    // 8 unknown, 7 gets its state and 8 a new row; a second 8 in the same list then only updates
    // that row. The lock keeps other statements from altering the count in between. The item's own
    // id is not used: the column gets NULL.
    RunFeedRecord(
        u"insert into dongtai(id,sid,domain,source_type,source_contactid,source_sid,contactid,"
        u"content,at_id,recv_type,recv_department,position,position_text,state,issue_time,"
        u"comment_time) values(NULL,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_qs,
        item, kItemColumns);
  }
  if (transaction.IsOpen() && !transaction.Commit())
    LogError(__FILE__, __LINE__, u"%s\r\n", FeedDatabase().GetErrorMessage());
}

// All entries must belong to one post, as only the first one's sid is cleared. An empty list names
// no post, so it returns early and leaves the stored pictures alone.
void SaveFeedAttachments(const std::vector<FeedAttachment>& attachments) {
  if (attachments.empty()) return;
  RunFeedStatement(u"DELETE from dongtai_attach where sid=?"_qs, {attachments.front().sid});
  for (const FeedAttachment& attachment : attachments) {
    RunFeedRecord(
        u"insert into dongtai_attach(id,sid,fileid,filesize,pic_length,pic_width) "
        u"values(NULL,?,?,?,?,?)"_qs,
        attachment, kAttachmentColumns);
  }
}

// All deletes come before the first insert. In a single loop, two mentions of post 5 would end as
// one row, because the second delete would remove the row just written. Mentions of the post and
// of its comments share the sid and are cleared together.
void SaveFeedMentions(const std::vector<FeedMention>& mentions) {
  for (const FeedMention& mention : mentions)
    RunFeedStatement(u"DELETE from dongtai_at where sid=?"_qs, {mention.sid});
  for (const FeedMention& mention : mentions) {
    RunFeedRecord(u"insert into dongtai_at(id,sid,type,position,contactid) values(NULL,?,?,?,?)"_qs,
                  mention, kMentionColumns);
  }
}

// Expects the complete list of one post, because stored comments and likes missing from it are
// gone afterwards. An empty list carries no post sid and changes nothing.
void SaveFeedComments(const std::vector<FeedComment>& comments) {
  if (comments.empty()) return;
  RunFeedStatement(u"DELETE from dongtai_comment where dongtai_sid=? and sid<>-1"_qs,
                   {comments.front().dongtai_sid});
  for (const FeedComment& comment : comments) {
    RunFeedRecord(
        u"INSERT INTO dongtai_comment(id,sid,dongtai_sid,contactid,type,content,at_id,reply_id,"
        u"reply_comment_id,comment_time,state)VALUES(NULL,?,?,?,?,?,?,?,?,?,?)"_qs,
        comment, kCommentColumns);
  }
}

// The order of the tests decides each notification's way: own like, withdrawn, already stored,
// new. A list with three new ids, one stored and one withdrawn returns 3.
int SaveFeedMessages(const std::vector<FeedMessage>& messages, std::int32_t ownId) {
  int inserted = 0;
  for (const FeedMessage& message : messages) {
    if (message.type == 3 && message.fromid == ownId) continue;
    // If the withdrawn notification was never stored, the update matches no row and none is
    // created.
    if (message.state != 0) {
      RunFeedRecord(u"update dongtai_message set state=? where id=?"_qs, message, kMessageColumns);
      continue;
    }
    // A rewrite takes the read_state of the given record too and is not counted. An id that
    // appears twice in the list is inserted once and then rewritten.
    if (RowExists(u"select id from dongtai_message where id=?"_qs, {message.id})) {
      RunFeedRecord(
          u"update dongtai_message set update_time=?,state=?,read_state=?,type=?,"
          u"fromid=?,dongtai_sid=?,comment_sid=? where id=?"_qs,
          message, kMessageColumns);
      continue;
    }
    // Here the id is bound from the record instead of NULL, since later merges find the row by it.
    if (RunFeedRecord(u"INSERT INTO dongtai_message(id,dongtai_sid,comment_sid,fromid,type,"
                      u"update_time,state,read_state)VALUES(?,?,?,?,?,?,?,?)"_qs,
                      message, kMessageColumns))
      ++inserted;
  }
  return inserted;
}

// The limit is inclusive: 100 marks a notification of time 100 and leaves one of 101 unread.
void MarkFeedMessagesRead(std::int32_t newestTime) {
  RunFeedStatement(u"update dongtai_message set read_state=1 where update_time<=?"_qs,
                   {newestTime});
}
