/*
 * Stores and reads quick replies and public files in three tables of the main database; each call
 * hands its SQL, and the column list where records are involved, to shared helpers. Private
 * replies are changed by their local id, public replies by sid and public files by fileid. Rows
 * with state 1 stay in the tables: the list queries leave them out, while the single-row lookups
 * still find them.
 */
#include "ReplyStatements.h"

#include "StatementSupport.h"
#include "TextHelpers.h"

namespace {

// Both reply tables have the same columns.
std::int32_t InsertReplyInto(const QString& table, const QuickReplyPhraseRecord& reply) {
  // A ? can stand only for a value, not for a table name, so the name is put into the text with
  // arg; the callers pass fixed literals.
  return InsertRecordOnPath(
      MainDatabasePath(),
      u"INSERT INTO %1(sid,content,sort,state,update_time) VALUES(?,?,?,?,?);"_qs.arg(table), reply,
      kQuickReplyPhraseRecordColumns);
}

}  // namespace

std::int32_t InsertPublicFile(const QuickReplyGroupRecord& file) {
  return InsertRecordOnPath(MainDatabasePath(),
                            u"INSERT INTO public_file(fileid,type,filename,filesize,sort,state,"
                            u"update_time) VALUES(?,?,?,?,?,?,?);"_qs,
                            file, kQuickReplyGroupRecordColumns);
}

bool SetPublicFileState(const QuickReplyGroupRecord& file) {
  return ExecuteRecordOnPath(MainDatabasePath(),
                             u"update  public_file set state=?,update_time=?  where fileid=?"_qs,
                             file, kQuickReplyGroupRecordColumns);
}

void UpdatePublicFile(const QuickReplyGroupRecord& file) {
  if (file.fileid == 0) return;
  ExecuteRecordOnPath(MainDatabasePath(),
                      u"update  public_file set  type=?,filename=?,sort=?,state=?,filesize=?,"
                      u"update_time=? where fileid=?"_qs,
                      file, kQuickReplyGroupRecordColumns);
}

// Unlike GetPublicFiles, this does not work out localPath.
bool GetPublicFile(QuickReplyGroupRecord& file, std::uint32_t fileId) {
  return AssignFirstRecord(file, MainDatabasePath(),
                           u"select * from public_file where fileid=?;"_qs, {fileId},
                           kQuickReplyGroupRecordColumns);
}

void GetPublicFiles(std::vector<QuickReplyGroupRecord>& files) {
  // Entries already in the vector keep their localPath: with 2 held and 3 rows appended, only
  // indexes 2 to 4 are filled in below.
  const std::size_t first = files.size();
  AppendRows(MainDatabasePath(), u"select * from public_file where state!=1 order by sort;"_qs, {},
             files, kQuickReplyGroupRecordColumns);
  // A file whose name is refused stays in the list with an empty localPath.
  for (std::size_t i = first; i < files.size(); ++i)
    files[i].localPath = PublicFileLocalPath(files[i]).value_or(QString());
}

std::optional<QString> PublicFileLocalPath(const QuickReplyGroupRecord& file) {
  // The cast prints a negative fileid as its unsigned 32-bit value, so -1 becomes 4294967295 and
  // the path holds no minus sign.
  const QString folder =
      UserFolderPath() + u"/public/"_qs + QString::number(static_cast<std::uint32_t>(file.fileid));
  // Only type 0 uses the name, so any other type gets a path whatever its filename holds.
  if (file.type != 0) return folder;
  const std::optional<QString> name = ConfineFileName(file.filename);
  if (!name) return std::nullopt;
  return folder + u'_' + *name;
}

std::int32_t InsertPrivateReply(const QuickReplyPhraseRecord& reply) {
  // Replies with sid 0 skip the lookup, because the first one stored would otherwise keep out
  // every later one.
  if (reply.sid != 0) {
    QuickReplyPhraseRecord stored;
    // The lookup ignores state, so a reply that GetPrivateReplies hides also counts as stored.
    if (GetPrivateReplyBySid(stored, reply.sid)) return 0;
  }
  return InsertReplyInto(u"private_reply"_qs, reply);
}

bool SetPrivateReplyState(const QuickReplyPhraseRecord& reply) {
  return ExecuteRecordOnPath(MainDatabasePath(),
                             u"update  private_reply set state=?,update_time=?  where id=?"_qs,
                             reply, kQuickReplyPhraseRecordColumns);
}

// The sid is written too, which lets a row stored with sid 0 enter GetPrivateReplies later; a
// record carrying sid 0 would hide the row again.
void UpdatePrivateReply(const QuickReplyPhraseRecord& reply) {
  if (reply.id == 0) return;
  ExecuteRecordOnPath(MainDatabasePath(),
                      u"update  private_reply set content=?,sort=?,state=?,update_time=?,sid=?  "
                      u"where id=?"_qs,
                      reply, kQuickReplyPhraseRecordColumns);
}

bool DeletePrivateReply(std::int32_t id) {
  return ExecuteOnPath(MainDatabasePath(), u"delete from private_reply where id=?;"_qs, {id});
}

// Rows with sid 0 are left out. Among equal sort values the higher id comes first: ids 3 and 5
// with the same sort are listed as 5, 3.
void GetPrivateReplies(std::vector<QuickReplyPhraseRecord>& replies) {
  AppendRows(MainDatabasePath(),
             u"select * from private_reply where state!=1 and sid!=0 order by sort,id desc;"_qs, {},
             replies, kQuickReplyPhraseRecordColumns);
}

bool GetPrivateReplyById(QuickReplyPhraseRecord& reply, std::int32_t id) {
  return AssignFirstRecord(reply, MainDatabasePath(), u"select * from private_reply where id=?;"_qs,
                           {id}, kQuickReplyPhraseRecordColumns);
}

bool GetPrivateReplyBySid(QuickReplyPhraseRecord& reply, std::int32_t sid) {
  return AssignFirstRecord(reply, MainDatabasePath(),
                           u"select * from private_reply where sid=?;"_qs, {sid},
                           kQuickReplyPhraseRecordColumns);
}

// Does not look for the sid first, unlike InsertPrivateReply.
std::int32_t InsertPublicReply(const QuickReplyPhraseRecord& reply) {
  return InsertReplyInto(u"public_reply"_qs, reply);
}

// Matches by sid, so the record's local id plays no part, unlike in SetPrivateReplyState.
bool SetPublicReplyState(const QuickReplyPhraseRecord& reply) {
  return ExecuteRecordOnPath(MainDatabasePath(),
                             u"update  public_reply set state=?,update_time=? where sid=?"_qs,
                             reply, kQuickReplyPhraseRecordColumns);
}

void UpdatePublicReply(const QuickReplyPhraseRecord& reply) {
  if (reply.sid == 0) return;
  ExecuteRecordOnPath(
      MainDatabasePath(),
      u"update  public_reply set content=?,sort=?,state=?,update_time=? where sid=?"_qs, reply,
      kQuickReplyPhraseRecordColumns);
}

void GetPublicReplies(std::vector<QuickReplyPhraseRecord>& replies) {
  AppendRows(MainDatabasePath(), u"select * from public_reply where state!=1 order by sort;"_qs, {},
             replies, kQuickReplyPhraseRecordColumns);
}

bool GetPublicReplyBySid(QuickReplyPhraseRecord& reply, std::uint32_t sid) {
  return AssignFirstRecord(reply, MainDatabasePath(), u"select * from public_reply where sid=?;"_qs,
                           {sid}, kQuickReplyPhraseRecordColumns);
}
