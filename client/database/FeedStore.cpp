#include "FeedStore.h"

#include <mutex>

#include "Log.h"
#include "SchemaUpgrade.h"
#include "Sqlite.h"

namespace {

using Params = std::vector<SqlValue>;

// Runs a query on the feed connection and hands every row to read.
template <typename Read>
bool ForEachFeedRow(const QString& sql, const Params& params, Read read) {
  std::lock_guard lock(FeedDatabaseMutex());
  CSqlite& db = FeedDatabase();
  if (db.ExecuteQuery(sql, params) != 0) {
    LogError(__FILE__, __LINE__, db.GetErrorMessage());
    return false;
  }
  while (db.NextRow() == 0)
    read(static_cast<const CSqlite&>(db));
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
  ForEachFeedRow(sql, params, [&](const CSqlite& db) { value = db.GetIntAt(0); });
}

bool RowExists(const QString& sql, const Params& params) {
  bool found = false;
  ForEachFeedRow(sql, params, [&](const CSqlite&) { found = true; });
  return found;
}

void ReadItem(const CSqlite& db, FeedItem& item) {
  item.id = db.GetInt(u"id"_qs);
  item.sid = db.GetInt(u"sid"_qs);
  item.domain = db.GetText(u"domain"_qs);
  item.source_type = db.GetInt(u"source_type"_qs);
  item.source_contactid = db.GetInt(u"source_contactid"_qs);
  item.source_sid = db.GetInt(u"source_sid"_qs);
  item.contactid = db.GetInt(u"contactid"_qs);
  item.content = db.GetText(u"content"_qs);
  item.at_id = db.GetText(u"at_id"_qs);
  item.recv_type = db.GetInt(u"recv_type"_qs);
  item.recv_department = db.GetText(u"recv_department"_qs);
  item.position = db.GetText(u"position"_qs);
  item.position_text = db.GetText(u"position_text"_qs);
  item.state = db.GetInt(u"state"_qs);
  item.issue_time = db.GetInt(u"issue_time"_qs);
  item.comment_time = db.GetInt(u"comment_time"_qs);
}

void ReadItems(const QString& sql, const Params& params, std::vector<FeedItem>& items) {
  ForEachFeedRow(sql, params, [&](const CSqlite& db) {
    FeedItem item;
    ReadItem(db, item);
    items.push_back(std::move(item));
  });
}

void ReadCheckEntries(const QString& sql, const Params& params,
                      std::vector<FeedCheckEntry>& entries) {
  ForEachFeedRow(sql, params, [&](const CSqlite& db) {
    entries.push_back({db.GetInt(u"sid"_qs), db.GetInt(u"comment_time"_qs)});
  });
}

}  // namespace

void GetFeedPage(std::vector<FeedItem>& items, int offset) {
  ReadItems(u"select * from dongtai where state=0 order by issue_time DESC limit ? offset ?;"_qs,
            {kFeedPageSize, offset}, items);
}

void GetFeedBySid(FeedItem& item, std::int32_t sid) {
  ForEachFeedRow(u"select * from dongtai where state=0 and sid=?;"_qs, {sid},
                 [&](const CSqlite& db) { ReadItem(db, item); });
}

QString MakeFeedSearchPattern(const QString& search) {
  QString escaped = search;
  escaped.replace(u'\\', u"\\\\"_qs);
  escaped.replace(u'_', u"\\_"_qs);
  escaped.replace(u'%', u"\\%"_qs);
  return u'%' + escaped + u'%';
}

void GetContactFeedPage(std::int32_t contactId, int offset, const QString& search,
                        std::vector<FeedItem>& items) {
  if (search.isEmpty()) {
    ReadItems(
        u"select * from dongtai where contactid=? and state=0 order by issue_time DESC "
        u"limit ? offset ?;"_qs,
        {contactId, kFeedPageSize, offset}, items);
    return;
  }
  ReadItems(
      u"select * from dongtai where contactid=? and state=0 and content like ? "
      u"ESCAPE '\\' order by issue_time DESC limit ? offset ?;"_qs,
      {contactId, MakeFeedSearchPattern(search), kFeedPageSize, offset}, items);
}

void GetFeedDetail(std::vector<FeedComment>& comments, std::int32_t sid,
                   std::vector<FeedAttachment>& attachments, std::int32_t& forwards,
                   std::int32_t& likes) {
  ForEachFeedRow(
      u"select * from dongtai_comment where state=0 and type=0 and dongtai_sid=? and sid>=0;"_qs,
      {sid}, [&](const CSqlite& db) {
        FeedComment comment;
        comment.id = db.GetInt(u"id"_qs);
        comment.sid = db.GetInt(u"sid"_qs);
        comment.dongtai_sid = db.GetInt(u"dongtai_sid"_qs);
        comment.contactid = db.GetInt(u"contactid"_qs);
        comment.type = db.GetInt(u"type"_qs);
        comment.content = db.GetText(u"content"_qs);
        comment.at_id = db.GetText(u"at_id"_qs);
        comment.reply_id = db.GetInt(u"reply_id"_qs);
        comment.reply_comment_id = db.GetInt(u"reply_comment_id"_qs);
        comment.comment_time = db.GetInt(u"comment_time"_qs);
        comment.state = db.GetInt(u"state"_qs);
        comments.push_back(std::move(comment));
      });
  ForEachFeedRow(u"select * from dongtai_attach where sid=?;"_qs, {sid}, [&](const CSqlite& db) {
    FeedAttachment attachment;
    attachment.id = db.GetInt(u"id"_qs);
    attachment.sid = db.GetInt(u"sid"_qs);
    attachment.fileid = static_cast<std::uint32_t>(db.GetInt64(u"fileid"_qs));
    attachment.filesize = db.GetInt(u"filesize"_qs);
    attachment.pic_length = db.GetInt(u"pic_length"_qs);
    attachment.pic_width = db.GetInt(u"pic_width"_qs);
    attachments.push_back(attachment);
  });
  QueryInt(forwards, u"select count(id) from dongtai where source_sid=? and state=0"_qs, {sid});
  CountLikes(likes, sid);
}

void GetFeedSiblingFileIds(std::vector<std::uint32_t>& fileIds, std::uint32_t fileId) {
  ForEachFeedRow(
      u"select fileid from dongtai_attach where sid=(select sid from dongtai_attach where "
      u"fileid=?);"_qs,
      {fileId},
      [&](const CSqlite& db) { fileIds.push_back(static_cast<std::uint32_t>(db.GetInt64At(0))); });
}

void CountForwards(std::int32_t& count, std::int32_t sid) {
  QueryInt(count, u"select count(id) from dongtai where source_sid=?"_qs, {sid});
}

void CountLikes(std::int32_t& count, std::int32_t sid) {
  QueryInt(count,
           u"select count(id) from dongtai_comment where state=0 and type=1 and dongtai_sid=?"_qs,
           {sid});
}

void HasOwnLike(bool& liked, std::int32_t sid, std::int32_t ownId) {
  liked = RowExists(
      u"select id from dongtai_comment where state=0 and type=1 and dongtai_sid=? "
      u"and contactid=?"_qs,
      {sid, ownId});
}

void GetOwnLikeSid(std::int32_t& likeSid, std::int32_t sid, std::int32_t contactId) {
  likeSid = 0;
  QueryInt(likeSid,
           u"select sid from dongtai_comment where type=1 and state=0 and contactid=? and "
           u"dongtai_sid=?;"_qs,
           {contactId, sid});
}

void CountCommentsOfThread(std::int32_t& count, std::int32_t commentSid) {
  count = 0;
  QueryInt(count,
           u"select count(*) from dongtai_comment where state=0 and type=0 and dongtai_sid "
           u"IN(select dongtai_sid from dongtai_comment where sid=?);"_qs,
           {commentSid});
}

void GetLatestFeedSids(std::vector<FeedCheckEntry>& entries, int n) {
  ReadCheckEntries(
      u"select sid,comment_time from dongtai where state=0 order by issue_time DESC limit ?"_qs,
      {n}, entries);
}

void GetContactFeedSids(std::vector<FeedCheckEntry>& entries, int n, std::int32_t contactId) {
  // The newest live posts, as for the home list: these are the ones a personal page shows.
  ReadCheckEntries(
      u"select sid,comment_time from dongtai where contactid=? and state=0 order "
      u"by issue_time DESC limit ?"_qs,
      {contactId, n}, entries);
}

void GetFeedMessagePage(std::vector<FeedMessage>& messages, int n) {
  ForEachFeedRow(u"select * from dongtai_message order by update_time desc limit ? offset 0;"_qs,
                 {n}, [&](const CSqlite& db) {
                   FeedMessage message;
                   message.id = db.GetInt(u"id"_qs);
                   message.dongtai_sid = db.GetInt(u"dongtai_sid"_qs);
                   message.comment_sid = db.GetInt(u"comment_sid"_qs);
                   message.fromid = db.GetInt(u"fromid"_qs);
                   message.type = db.GetInt(u"type"_qs);
                   message.update_time = db.GetInt(u"update_time"_qs);
                   message.state = db.GetInt(u"state"_qs);
                   message.read_state = db.GetInt(u"read_state"_qs);
                   messages.push_back(message);
                 });
}

void GetFeedMessageMaxTime(std::int32_t& time) {
  time = 0;
  QueryInt(time, u"select max(update_time) from dongtai_message;"_qs, {});
}

void GetFeedMaxIssueTime(std::int32_t& time) {
  time = 0;
  QueryInt(time, u"select max(issue_time) from dongtai;"_qs, {});
}

void UpdateFeed(const std::vector<FeedItem>& items) {
  for (const FeedItem& item : items) {
    RunFeedStatement(
        u"update dongtai set domain=?,source_type=?,source_contactid=?,source_sid=?,content=?,"
        u"at_id=?,recv_type=?,recv_department=?,position=?,position_text=?,state=?,"
        u"issue_time=?,comment_time=? where sid=?"_qs,
        {item.domain, item.source_type, item.source_contactid, item.source_sid, item.content,
         item.at_id, item.recv_type, item.recv_department, item.position, item.position_text,
         item.state, item.issue_time, item.comment_time, item.sid});
  }
}

void SaveFeed(const std::vector<FeedItem>& items) {
  for (const FeedItem& item : items) {
    if (RowExists(u"select sid from dongtai where sid=?;"_qs, {item.sid})) {
      RunFeedStatement(u"update dongtai set state=? where sid=?"_qs, {item.state, item.sid});
      continue;
    }
    RunFeedStatement(
        u"insert into dongtai(id,sid,domain,source_type,source_contactid,source_sid,contactid,"
        u"content,at_id,recv_type,recv_department,position,position_text,state,issue_time,"
        u"comment_time) values(NULL,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_qs,
        {item.sid, item.domain, item.source_type, item.source_contactid, item.source_sid,
         item.contactid, item.content, item.at_id, item.recv_type, item.recv_department,
         item.position, item.position_text, item.state, item.issue_time, item.comment_time});
  }
}

void SaveFeedAttachments(const std::vector<FeedAttachment>& attachments) {
  if (attachments.empty()) return;
  RunFeedStatement(u"DELETE from dongtai_attach where sid=?"_qs, {attachments.front().sid});
  for (const FeedAttachment& attachment : attachments) {
    RunFeedStatement(
        u"insert into dongtai_attach(id,sid,fileid,filesize,pic_length,pic_width) "
        u"values(NULL,?,?,?,?,?)"_qs,
        {attachment.sid, attachment.fileid, attachment.filesize, attachment.pic_length,
         attachment.pic_width});
  }
}

void SaveFeedMentions(const std::vector<FeedMention>& mentions) {
  for (const FeedMention& mention : mentions)
    RunFeedStatement(u"DELETE from dongtai_at where sid=?"_qs, {mention.sid});
  for (const FeedMention& mention : mentions) {
    RunFeedStatement(
        u"insert into dongtai_at(id,sid,type,position,contactid) values(NULL,?,?,?,?)"_qs,
        {mention.sid, mention.type, mention.position, mention.contactid});
  }
}

void SaveFeedComments(const std::vector<FeedComment>& comments) {
  if (comments.empty()) return;
  RunFeedStatement(u"DELETE from dongtai_comment where dongtai_sid=? and sid<>-1"_qs,
                   {comments.front().dongtai_sid});
  for (const FeedComment& comment : comments) {
    RunFeedStatement(
        u"INSERT INTO dongtai_comment(id,sid,dongtai_sid,contactid,type,content,at_id,reply_id,"
        u"reply_comment_id,comment_time,state)VALUES(NULL,?,?,?,?,?,?,?,?,?,?)"_qs,
        {comment.sid, comment.dongtai_sid, comment.contactid, comment.type, comment.content,
         comment.at_id, comment.reply_id, comment.reply_comment_id, comment.comment_time,
         comment.state});
  }
}

int SaveFeedMessages(const std::vector<FeedMessage>& messages, std::int32_t ownId) {
  int inserted = 0;
  for (const FeedMessage& message : messages) {
    if (message.type == 3 && message.fromid == ownId) continue;
    if (message.state != 0) {
      RunFeedStatement(u"update dongtai_message set state=? where id=?"_qs,
                       {message.state, message.id});
      continue;
    }
    if (RowExists(u"select id from dongtai_message where id=?"_qs, {message.id})) {
      RunFeedStatement(
          u"update dongtai_message set update_time=?,state=?,read_state=?,type=?,"
          u"fromid=?,dongtai_sid=?,comment_sid=? where id=?"_qs,
          {message.update_time, message.state, message.read_state, message.type, message.fromid,
           message.dongtai_sid, message.comment_sid, message.id});
      continue;
    }
    if (RunFeedStatement(u"INSERT INTO dongtai_message(id,dongtai_sid,comment_sid,fromid,type,"
                         u"update_time,state,read_state)VALUES(?,?,?,?,?,?,?,?)"_qs,
                         {message.id, message.dongtai_sid, message.comment_sid, message.fromid,
                          message.type, message.update_time, message.state, message.read_state}))
      ++inserted;
  }
  return inserted;
}

void MarkFeedMessagesRead(std::int32_t newestTime) {
  RunFeedStatement(u"update dongtai_message set read_state=1 where update_time<=?"_qs,
                   {newestTime});
}
