/*
 * Writes and reads the chat log tables of the main database with bound parameters, leaving
 * connections and execution to the path helpers. One-to-one messages and broadcasts are single
 * inserts. A multi-person message needs its conversation's row id first, from FindMultiLogId or,
 * when that gives 0, from InsertMultiLog, and then goes in through InsertMultiLogMessage.
 */
#include "ChatLogStatements.h"

#include "StatementSupport.h"

namespace {

const QString& InsertSingleLogSql() {
  static const QString sql =
      u"INSERT INTO singlelog (sender,recver,chat_type,message_type,style,content,logtime) "
      u"VALUES(?,?,?,?,?,?,?)"_qs;
  return sql;
}

// The values must stay in the column order of InsertSingleLogSql, since the placeholders are
// matched by position alone.
SqlParams SingleLogParams(const SingleLogRow& row) {
  return {row.sender, row.receiver, row.chatType, row.messageType, row.style, row.content,
          row.logTime};
}

}  // namespace

std::int32_t InsertSingleLog(const SingleLogRow& row) {
  return InsertOnPath(MainDatabasePath(), InsertSingleLogSql(), SingleLogParams(row));
}

bool WriteSingleLog(const SingleLogRow& row) {
  // The closure holds its own copy of the values, so it does not depend on the caller's row
  // staying alive.
  return WriteOnPath(MainDatabasePath(), [params = SingleLogParams(row)](CSqlite& db) {
    return RunStatement(db, InsertSingleLogSql(), params);
  });
}

std::int32_t FindMultiLogId(std::int32_t creatorId, std::int32_t chatId) {
  return static_cast<std::int32_t>(QueryInt64OnPath(
      MainDatabasePath(), u"SELECT id FROM multilog WHERE create_id=? and chat_id=?"_qs,
      {creatorId, chatId}));
}

std::int32_t InsertMultiLog(std::int32_t creatorId, std::int32_t chatId, const QString& partner,
                            const QString& subject, std::int64_t logTime) {
  // The id is a literal NULL, which leaves five placeholders for six columns. The creator and chat
  // ids are bound last, although they are the first arguments.
  return InsertOnPath(MainDatabasePath(),
                      u"INSERT INTO multilog (id,partner,subject,logtime,create_id,chat_id) "
                      u"VALUES(NULL,?,?,?,?,?)"_qs,
                      {partner, subject, logTime, creatorId, chatId});
}

std::optional<QString> ReadMultiLogPartner(std::int32_t multiLogId) {
  std::optional<QString> partner;
  const bool read = ForEachRow(MainDatabasePath(), u"select partner from multilog where id=?"_qs,
                               {multiLogId},
                               [&](const CSqlite& db) { partner = db.GetTextAt(0); });
  // A failed read gives nothing even if a row had already filled partner. A successful read
  // without a matching row also gives nothing, whereas a stored empty list comes back as an empty
  // string.
  if (!read) return std::nullopt;
  return partner;
}

bool UpdateMultiLogPartner(std::int32_t multiLogId, const QString& partner) {
  return ExecuteOnPath(MainDatabasePath(), u"update multilog set partner=? where id=?"_qs,
                       {partner, multiLogId});
}

std::int32_t InsertMultiLogMessage(std::int32_t multiLogId, std::int32_t sender,
                                   std::int32_t messageType, const QString& style,
                                   const QString& content, std::int64_t logTime) {
  return InsertOnPath(MainDatabasePath(),
                      u"INSERT INTO multilogatt (multilog_id,sender,message_type,style,content,"
                      u"logtime) VALUES(?,?,?,?,?,?)"_qs,
                      {multiLogId, sender, messageType, style, content, logTime});
}

std::int32_t InsertBroadcastLog(std::int32_t sender, const QString& partner, const QString& style,
                                const QString& content, std::int64_t logTime) {
  return InsertOnPath(MainDatabasePath(),
                      u"INSERT INTO broadcastlog (sender,partner,style,content,logtime) "
                      u"VALUES(?,?,?,?,?)"_qs,
                      {sender, partner, style, content, logTime});
}
