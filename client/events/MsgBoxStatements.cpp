#include "MsgBoxStatements.h"

#include <map>
#include <tuple>

#include "Log.h"
#include "SqlTransaction.h"
#include "Sqlite.h"
#include "UserFolders.h"

namespace MsgBoxStatements {

namespace {

QString DetailTable(std::int32_t type) {
  return type == 1 ? QStringLiteral("msgboxsingle") : QStringLiteral("msgboxmulti");
}

QString DetailInsert(std::int32_t type) {
  return QStringLiteral("INSERT INTO %1 (log_id,log_from,log_to,style,content,logtime,type,"
                        "recvsid) VALUES(?,?,?,?,?,?,?,?)")
      .arg(DetailTable(type));
}

bool Run(CSqlite& db, const QString& sql, std::initializer_list<SqlValue> params) {
  if (db.Execute(sql, params) == 0) return true;
  LogError(__FILE__, __LINE__, u"msgbox.db: %s\r\n", db.GetErrorMessage());
  return false;
}

bool Query(CSqlite& db, const QString& sql, std::initializer_list<SqlValue> params = {}) {
  if (db.ExecuteQuery(sql, params) == 0) return true;
  LogError(__FILE__, __LINE__, u"msgbox.db: %s\r\n", db.GetErrorMessage());
  return false;
}

void ReadDetails(CSqlite& db, const QString& table, std::vector<MsgBoxItem>& items) {
  if (!Query(db, QStringLiteral("select log_id,log_from,log_to,style,content,logtime,type,"
                                "recvsid,state,file_name,file_id,file_size from %1 "
                                "order by log_id,rowid")
                     .arg(table)))
    return;
  while (db.NextRow() == 0) {
    MsgBoxItem item;
    item.entryId = db.GetIntAt(0);
    item.senderId = db.GetIntAt(1);
    item.receivers = db.GetTextAt(2);
    item.style = db.GetTextAt(3);
    item.content = db.GetTextAt(4);
    item.time = db.GetInt64At(5);
    item.itemType = db.GetIntAt(6);
    item.serverId = db.GetInt64At(7);
    if (item.itemType == 2) {
      item.state = db.GetIntAt(8);
      item.fileName = db.GetTextAt(9);
      item.fileId = db.GetIntAt(10);
      item.fileSize = db.GetInt64At(11);
    }
    items.push_back(std::move(item));
  }
}

}  // namespace

bool Open(CSqlite& db) {
  const int result = db.Open(UserFolders::MsgboxDbPath());
  if (result == 0) return true;
  LogError(__FILE__, __LINE__, u"msgbox.db not opened (%d)\r\n", result);
  return false;
}

void EnsureIndexes(CSqlite& db) {
  Run(db,
      QStringLiteral("CREATE INDEX IF NOT EXISTS msgboxmain_key ON "
                     "msgboxmain (type,log_from,buildid,meetingid)"),
      {});
  Run(db, QStringLiteral("CREATE INDEX IF NOT EXISTS msgboxsingle_log ON msgboxsingle (log_id)"),
      {});
  Run(db, QStringLiteral("CREATE INDEX IF NOT EXISTS msgboxmulti_log ON msgboxmulti (log_id)"), {});
}

bool FindConversationRow(CSqlite& db, std::int32_t type, std::int32_t peerOrCreator,
                         std::int32_t chatId, StoredRow& row) {
  const bool found =
      type == 1 ? Query(db,
                        QStringLiteral("select id,count,log_to from msgboxmain where type=1 and "
                                       "log_from=? order by id limit 1"),
                        {peerOrCreator})
                : Query(db,
                        QStringLiteral("select id,count,log_to from msgboxmain where type=2 and "
                                       "buildid=? and meetingid=? order by id limit 1"),
                        {peerOrCreator, chatId});
  if (!found || db.NextRow() != 0) return false;
  row.id = db.GetInt64At(0);
  row.count = db.GetIntAt(1);
  row.members = db.GetTextAt(2);
  return true;
}

std::int64_t InsertConversationRow(CSqlite& db, const MsgBoxEntry& entry, std::int64_t time) {
  const bool done =
      entry.type == 1
          ? Run(db,
                QStringLiteral("INSERT INTO msgboxmain (type,count,log_from,log_to,subject,"
                               "logtimestart,logtimeend) VALUES(1,1,?,?,?,?,?)"),
                {entry.peerId, entry.members, entry.subject, time, time})
          : Run(db,
                QStringLiteral("INSERT INTO msgboxmain (type,count,log_from,buildid,meetingid,"
                               "log_to,subject,logtimestart,logtimeend) "
                               "VALUES(2,1,?,?,?,?,?,?,?)"),
                {entry.peerId, entry.creatorId, entry.chatId, entry.members, entry.subject, time,
                 time});
  return done ? db.GetLastInsertId() : 0;
}

bool UpdateConversationRow(CSqlite& db, std::int64_t rowId, std::int32_t count, std::int64_t time) {
  return Run(db, QStringLiteral("UPDATE msgboxmain SET count=?,logtimeend=? WHERE id=?"),
             {count, time, rowId});
}

bool UpdateMembers(CSqlite& db, std::int64_t rowId, const QString& members, std::int64_t time) {
  return Run(db, QStringLiteral("UPDATE msgboxmain SET log_to=?,logtimeend=? WHERE id=?"),
             {members, time, rowId});
}

std::int64_t InsertBroadcastRow(CSqlite& db, const MsgBoxEntry& entry) {
  const bool done = Run(db,
                        QStringLiteral("INSERT INTO msgboxmain (type,log_from,count,log_to,subject,"
                                       "bd_rtf,logtimestart,logtimeend,recvsid) "
                                       "VALUES(3,?,1,?,?,?,?,?,?)"),
                        {entry.peerId, entry.members, entry.subject, entry.body, entry.lastTime,
                         entry.lastTime, entry.serverId});
  return done ? db.GetLastInsertId() : 0;
}

bool InsertDetailRow(CSqlite& db, std::int32_t type, std::int64_t rowId, const MsgBoxItem& item,
                     std::int32_t detailType) {
  static const QString single = DetailInsert(1);
  static const QString multi = DetailInsert(2);
  return Run(db, type == 1 ? single : multi,
             {rowId, item.senderId, item.receivers, item.style, item.content, item.time, detailType,
              item.serverId});
}

bool StoreMessages(CSqlite& db, const std::vector<MessageRows>& messages) {
  // The conversation rows met so far, by type and key: the row, its count and last time, and
  // whether they changed.
  struct Counted {
    StoredRow row;
    std::int64_t lastTime = 0;
    bool changed = false;
  };
  std::map<std::tuple<std::int32_t, std::int32_t, std::int32_t>, Counted> counted;
  for (const MessageRows& message : messages) {
    const std::int32_t first =
        message.type == 1 ? message.fresh.peerId : message.fresh.creatorId;
    const std::int32_t chatId = message.type == 1 ? 0 : message.fresh.chatId;
    const auto key = std::make_tuple(message.type, first, chatId);
    const std::int64_t time = message.item.time;
    std::int64_t rowId = 0;
    if (const auto known = counted.find(key); known != counted.end()) {
      Counted& conversation = known->second;
      ++conversation.row.count;
      conversation.lastTime = time;
      conversation.changed = true;
      rowId = conversation.row.id;
    } else {
      StoredRow row;
      const bool found = FindConversationRow(db, message.type, first, chatId, row);
      db.Finalize();
      if (found && row.count > 0) {
        ++row.count;
        rowId = row.id;
        counted.emplace(key, Counted{std::move(row), time, true});
      } else {
        rowId = InsertConversationRow(db, message.fresh, time);
        if (rowId == 0) return false;
        // The new row is the conversation's first only when it had none (a row without
        // messages stays first, and the next message makes a row again).
        if (!found) counted.emplace(key, Counted{{rowId, 1, {}}, time, false});
      }
    }
    if (!InsertDetailRow(db, message.type, rowId, message.item, message.detailType)) return false;
  }
  for (const auto& [key, conversation] : counted) {
    if (conversation.changed &&
        !UpdateConversationRow(db, conversation.row.id, conversation.row.count,
                               conversation.lastTime))
      return false;
  }
  return true;
}

bool DeleteRow(CSqlite& db, std::int32_t type, std::int64_t rowId) {
  SqlTransaction transaction(db);
  if (type != 3 &&
      !Run(db, QStringLiteral("delete from %1 where log_id=?").arg(DetailTable(type)), {rowId}))
    return false;
  if (!Run(db, QStringLiteral("delete from msgboxmain where id=?"), {rowId})) return false;
  return transaction.Commit();
}

void DeleteConversationRows(CSqlite& db, std::int32_t type, std::int32_t peerOrCreator,
                            std::int32_t chatId) {
  StoredRow row;
  while (FindConversationRow(db, type, peerOrCreator, chatId, row)) {
    db.Finalize();
    if (!DeleteRow(db, type, row.id)) return;
  }
}

bool DeleteEverything(CSqlite& db) {
  SqlTransaction transaction(db);
  if (!transaction.IsOpen()) return false;
  for (const char* table : {"msgboxsingle", "msgboxmulti", "msgboxmain"}) {
    if (!Run(db, QStringLiteral("delete from %1").arg(QLatin1String(table)), {})) return false;
  }
  return transaction.Commit();
}

bool RewriteDetails(CSqlite& db, std::int32_t type, std::int64_t rowId,
                    const std::vector<std::pair<const MsgBoxItem*, std::int32_t>>& items,
                    std::int32_t count) {
  SqlTransaction transaction(db);
  if (!transaction.IsOpen()) return false;
  if (!Run(db, QStringLiteral("delete from %1 where log_id=?").arg(DetailTable(type)), {rowId}))
    return false;
  for (const auto& [item, detailType] : items) {
    if (!InsertDetailRow(db, type, rowId, *item, detailType)) return false;
  }
  if (!Run(db, QStringLiteral("UPDATE msgboxmain SET count=? WHERE id=?"), {count, rowId}))
    return false;
  return transaction.Commit();
}

bool ReadAll(CSqlite& db, StoredBox& box) {
  if (!Query(db, QStringLiteral("select id,log_from,count,type,buildid,meetingid,logtimeend,"
                                "subject,bd_rtf,log_to,recvsid from msgboxmain order by id")))
    return false;
  while (db.NextRow() == 0) {
    MsgBoxEntry entry;
    entry.id = db.GetIntAt(0);
    entry.peerId = db.GetIntAt(1);
    entry.count = db.GetIntAt(2);
    entry.type = db.GetIntAt(3);
    entry.creatorId = db.GetIntAt(4);
    entry.chatId = db.GetIntAt(5);
    entry.lastTime = db.GetInt64At(6);
    entry.subject = db.GetTextAt(7);
    entry.body = db.GetTextAt(8);
    entry.members = db.GetTextAt(9);
    entry.serverId = db.GetInt64At(10);
    box.entries.push_back(std::move(entry));
  }
  ReadDetails(db, QStringLiteral("msgboxsingle"), box.single);
  ReadDetails(db, QStringLiteral("msgboxmulti"), box.multi);
  return true;
}

}  // namespace MsgBoxStatements
