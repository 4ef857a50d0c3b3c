#include "ReplyStatements.h"

#include "StatementSupport.h"

namespace {

void ReadPublicFile(const CSqlite& db, QuickReplyGroupRecord& file) {
  file.id = db.GetInt(u"id"_qs);
  file.type = db.GetInt(u"type"_qs);
  file.sort = db.GetInt(u"sort"_qs);
  file.state = db.GetInt(u"state"_qs);
  file.fileid = db.GetInt(u"fileid"_qs);
  file.filesize = db.GetInt(u"filesize"_qs);
  file.update_time = db.GetInt(u"update_time"_qs);
  file.filename = db.GetText(u"filename"_qs);
}

void ReadReply(const CSqlite& db, QuickReplyPhraseRecord& reply) {
  reply.id = db.GetInt(u"id"_qs);
  reply.sort = db.GetInt(u"sort"_qs);
  reply.state = db.GetInt(u"state"_qs);
  reply.sid = db.GetInt(u"sid"_qs);
  reply.update_time = db.GetInt(u"update_time"_qs);
  reply.content = db.GetText(u"content"_qs);
}

// Both reply tables have the same columns.
std::int32_t InsertReplyInto(const QString& table, const QuickReplyPhraseRecord& reply) {
  return InsertOnPath(
      MainDatabasePath(),
      u"INSERT INTO %1(sid,content,sort,state,update_time) VALUES(?,?,?,?,?);"_qs.arg(table),
      {reply.sid, reply.content, reply.sort, reply.state, reply.update_time});
}

}  // namespace

std::int32_t InsertPublicFile(const QuickReplyGroupRecord& file) {
  return InsertOnPath(MainDatabasePath(),
                      u"INSERT INTO public_file(fileid,type,filename,filesize,sort,state,"
                      u"update_time) VALUES(?,?,?,?,?,?,?);"_qs,
                      {file.fileid, file.type, file.filename, file.filesize, file.sort, file.state,
                       file.update_time});
}

bool SetPublicFileState(const QuickReplyGroupRecord& file) {
  return ExecuteOnPath(MainDatabasePath(),
                       u"update  public_file set state=?,update_time=?  where fileid=?"_qs,
                       {file.state, file.update_time, file.fileid});
}

void UpdatePublicFile(const QuickReplyGroupRecord& file) {
  if (file.fileid == 0) return;
  ExecuteOnPath(MainDatabasePath(),
                u"update  public_file set  type=?,filename=?,sort=?,state=?,filesize=?,"
                u"update_time=? where fileid=?"_qs,
                {file.type, file.filename, file.sort, file.state, file.filesize, file.update_time,
                 file.fileid});
}

bool GetPublicFile(QuickReplyGroupRecord& file, std::uint32_t fileId) {
  return ReadFirstRow(MainDatabasePath(), u"select * from public_file where fileid=?;"_qs, {fileId},
                      file, ReadPublicFile);
}

void GetPublicFiles(std::vector<QuickReplyGroupRecord>& files) {
  AppendRows(MainDatabasePath(), u"select * from public_file where state!=1 order by sort;"_qs, {},
             files, ReadPublicFile);
}

std::int32_t InsertPrivateReply(const QuickReplyPhraseRecord& reply) {
  if (reply.sid != 0) {
    QuickReplyPhraseRecord stored;
    if (GetPrivateReplyBySid(stored, reply.sid)) return 0;
  }
  return InsertReplyInto(u"private_reply"_qs, reply);
}

bool SetPrivateReplyState(const QuickReplyPhraseRecord& reply) {
  return ExecuteOnPath(MainDatabasePath(),
                       u"update  private_reply set state=?,update_time=?  where id=?"_qs,
                       {reply.state, reply.update_time, reply.id});
}

void UpdatePrivateReply(const QuickReplyPhraseRecord& reply) {
  if (reply.id == 0) return;
  ExecuteOnPath(MainDatabasePath(),
                u"update  private_reply set content=?,sort=?,state=?,update_time=?,sid=?  "
                u"where id=?"_qs,
                {reply.content, reply.sort, reply.state, reply.update_time, reply.sid, reply.id});
}

void GetPrivateReplies(std::vector<QuickReplyPhraseRecord>& replies) {
  AppendRows(MainDatabasePath(),
             u"select * from private_reply where state!=1 and sid!=0 order by sort,id desc;"_qs, {},
             replies, ReadReply);
}

bool GetPrivateReplyById(QuickReplyPhraseRecord& reply, std::int32_t id) {
  return ReadFirstRow(MainDatabasePath(), u"select * from private_reply where id=?;"_qs, {id},
                      reply, ReadReply);
}

bool GetPrivateReplyBySid(QuickReplyPhraseRecord& reply, std::int32_t sid) {
  return ReadFirstRow(MainDatabasePath(), u"select * from private_reply where sid=?;"_qs, {sid},
                      reply, ReadReply);
}

std::int32_t InsertPublicReply(const QuickReplyPhraseRecord& reply) {
  return InsertReplyInto(u"public_reply"_qs, reply);
}

bool SetPublicReplyState(const QuickReplyPhraseRecord& reply) {
  return ExecuteOnPath(MainDatabasePath(),
                       u"update  public_reply set state=?,update_time=? where sid=?"_qs,
                       {reply.state, reply.update_time, reply.sid});
}

void UpdatePublicReply(const QuickReplyPhraseRecord& reply) {
  if (reply.sid == 0) return;
  ExecuteOnPath(MainDatabasePath(),
                u"update  public_reply set content=?,sort=?,state=?,update_time=? where sid=?"_qs,
                {reply.content, reply.sort, reply.state, reply.update_time, reply.sid});
}

void GetPublicReplies(std::vector<QuickReplyPhraseRecord>& replies) {
  AppendRows(MainDatabasePath(), u"select * from public_reply where state!=1 order by sort;"_qs, {},
             replies, ReadReply);
}

bool GetPublicReplyBySid(QuickReplyPhraseRecord& reply, std::uint32_t sid) {
  return ReadFirstRow(MainDatabasePath(), u"select * from public_reply where sid=?;"_qs, {sid},
                      reply, ReadReply);
}
