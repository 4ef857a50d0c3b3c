/*
 * Builds the SQL that finds the highest stored id of a conversation and reads its rows downwards
 * from a given id, in the main database. A caller first asks for the newest id, then passes it
 * back as the upper bound, so rows stored in between stay out of the read. One-to-one and visitor
 * reads share one filter for both steps, so the bound and the rows cover the same chat types.
 */
#include "ChatHistoryRows.h"

#include "StatementSupport.h"

namespace {

// A visitor conversation holds every chat type but the member's chat (1); the others their
// messages (1) and notices (2). Both sides are read through their own index.
QString SingleLogFilter(bool visitor) {
  // The parentheses matter because ReadSingleLog appends " and id<=?", and AND binds tighter than
  // OR. Both placeholders take the peer's id, ahead of later parameters.
  return visitor ? QStringLiteral("(recver=? or sender=?) and chat_type<>1")
                 : QStringLiteral("(recver=? or sender=?) and (chat_type=1 or chat_type=2)");
}

std::optional<std::int64_t> QueryNewest(const QString& sql, const SqlParams& params) {
  CSqlite db;
  if (db.Open(MainDatabasePath()) != 0) return std::nullopt;
  if (!RunQuery(db, sql, params)) return std::nullopt;
  // max(id) without GROUP BY yields a row even when nothing matches, its value then NULL.
  if (db.NextRow() != 0) return 0;
  return db.GetInt64At(0);
}

}  // namespace

namespace ChatHistoryRows {

std::optional<std::int64_t> NewestSingleLogId(std::int32_t peerId, bool visitor) {
  return QueryNewest(QStringLiteral("select max(id) from singlelog where ") +
                         SingleLogFilter(visitor),
                     {peerId, peerId});
}

std::optional<std::int64_t> NewestMultiLogId(std::int32_t multiLogId) {
  return QueryNewest(QStringLiteral("select max(id) from multilogatt where multilog_id=?"),
                     {multiLogId});
}

bool ReadSingleLog(std::int32_t peerId, bool visitor, std::int64_t newestId, int limit,
                   std::vector<ChatLogRow>& rows) {
  // With ids 5, 8, 9 and 12, newestId 9 and limit 2 append 9, then 8; rows already in the vector
  // stay.
  return ForEachRow(
      MainDatabasePath(),
      QStringLiteral("SELECT id,sender,recver,style,content,logtime,chat_type,message_type "
                     "FROM singlelog WHERE ") +
          SingleLogFilter(visitor) + QStringLiteral(" and id<=? order by id desc limit ?"),
      {peerId, peerId, newestId, limit}, [&](const CSqlite& db) {
        ChatLogRow row;
        row.id = db.GetInt64At(0);
        row.sender = db.GetIntAt(1);
        // Column 2 is recver, which ChatLogRow does not hold, so the index goes from 1 to 3.
        row.style = db.GetTextAt(3);
        row.content = db.GetTextAt(4);
        row.logTime = db.GetInt64At(5);
        row.chatType = db.GetIntAt(6);
        row.messageType = db.GetIntAt(7);
        rows.push_back(row);
      });
}

bool ReadMultiLog(std::int32_t multiLogId, std::int64_t newestId, int limit,
                  std::vector<ChatLogRow>& rows) {
  return ForEachRow(MainDatabasePath(),
                    QStringLiteral("SELECT id,logtime,content,style,sender,message_type FROM "
                                   "multilogatt WHERE multilog_id=? and id<=? order by id desc "
                                   "limit ?"),
                    {multiLogId, newestId, limit}, [&](const CSqlite& db) {
                      // The column order differs from singlelog's, and chatType keeps its default
                      // of 1.
                      ChatLogRow row;
                      row.id = db.GetInt64At(0);
                      row.logTime = db.GetInt64At(1);
                      row.content = db.GetTextAt(2);
                      row.style = db.GetTextAt(3);
                      row.sender = db.GetIntAt(4);
                      row.messageType = db.GetIntAt(5);
                      rows.push_back(row);
                    });
}

}  // namespace ChatHistoryRows
