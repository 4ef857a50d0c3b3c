/*
 * Builds the SQL that removes history for a list row or a tree node and runs it through RunAll,
 * which puts all statements of one request into a single transaction. The record's or node's kind
 * selects the table and condition; WithTime adds the span where one applies. One-to-one and
 * visitor conversations share the table singlelog and are told apart by chat_type and the visitor
 * table.
 */
#include "HistoryDeletes.h"

#include <vector>

#include "HistoryFilters.h"
#include "HistoryKind.h"
#include "Log.h"
#include "SqlTransaction.h"
#include "StatementSupport.h"

namespace HistoryDeletes {

namespace {

// The parameters must stand in the order of the placeholders in the text.
struct Statement {
  QString sql;
  SqlParams params;
};

// Runs the statements in one transaction; false (nothing changed) when any fails.
bool RunAll(const QString& path, const std::vector<Statement>& statements) {
  CSqlite db;
  if (const int code = db.Open(path); code != 0) {
    LogError(__FILE__, __LINE__, u"%s\r\n",
             code == 13 || code == 7 ? QStringLiteral("磁盘空间不足，无法完成操作！")
                                     : QStringLiteral("cannot open the history database"));
    return false;
  }
  SqlTransaction transaction(db);
  if (!transaction.IsOpen()) return false;
  // Statements run in the given order, and a failure returns before Commit, so earlier deletes of
  // the same request do not take effect alone.
  for (const Statement& statement : statements)
    if (!RunStatement(db, statement.sql, statement.params)) return false;
  return transaction.Commit();
}

// The time condition is put at the very end, so its parameters follow the others. The SQL must
// therefore already end in a WHERE condition, with any OR in parentheses; otherwise the span would
// bind to the last alternative only.
Statement WithTime(QString sql, SqlParams params, const HistoryTimeRange& range) {
  const SqlClause time = MakeTimeFilter(range);
  sql += time.text;
  params.insert(params.end(), time.params.begin(), time.params.end());
  return {std::move(sql), std::move(params)};
}

// The visitor types of a visitor category.
QString VisitorTypes(int kind) {
  switch (kind) {
    case HistoryKind::kVisitorWeb:
      return QStringLiteral("1");
    case HistoryKind::kVisitorWeChat:
      return QStringLiteral("2");
    // The app category is the only other kind that gets here, and it covers two types.
    default:
      return QStringLiteral("3,4");
  }
}

}  // namespace

// With own id 5, a row with id 5 and sender 9 stands for partner 9, while a row with id 9 gives 9
// directly.
std::int32_t RowPartner(const HistoryRecord& record, std::int32_t ownId,
                        const std::function<bool(std::int32_t)>& isVisitor) {
  if (HistoryKind::IsVisitor(record.kind)) {
    const std::int32_t partner = isVisitor(record.id) ? record.id : record.sender;
    return partner == ownId ? record.sender : partner;
  }
  return record.id == ownId ? record.sender : record.id;
}

// The partner matters only for the kinds kept in singlelog, where it matches messages in both
// directions. The other kinds go by the record's id, and no time span applies to any of them.
bool DeleteRow(const QString& path, const HistoryRecord& record, std::int32_t partner) {
  using namespace HistoryKind;
  switch (record.kind) {
    case kSingle:
      return RunAll(path, {{QStringLiteral("delete from singlelog where (recver=? or sender=?) "
                                           "and (chat_type=1 or chat_type=2)"),
                            {partner, partner}}});
    case kMultiPerson:
      // The conversation and its messages go in one transaction, so neither is left behind without
      // the other.
      return RunAll(path,
                    {{QStringLiteral("delete from multilog where id=?"), {record.id}},
                     {QStringLiteral("delete from multilogatt where multilog_id=?"), {record.id}}});
    case kFile:
      return RunAll(path, {{QStringLiteral("delete from filelognew where id=?"), {record.id}}});
    case kBroadcast:
      return RunAll(path, {{QStringLiteral("delete from broadcastlog where id=?"), {record.id}}});
    case kVisitorWeb:
    case kVisitorWeChat:
    case kVisitorApp:
      return RunAll(path, {{QStringLiteral("delete from singlelog where (recver=? or sender=?) "
                                           "and chat_type<>1"),
                            {partner, partner}}});
    default:
      return true;
  }
}

bool DeleteNodeRange(const QString& path, int kind, std::int32_t id,
                     const HistoryTimeRange& range) {
  using namespace HistoryKind;
  const bool root = id == -1;
  switch (kind) {
    case kSingle:
      return RunAll(
          path,
          {root ? WithTime(QStringLiteral("delete from singlelog where (chat_type=1 or "
                                          "chat_type=2) and sender not in (select id from "
                                          "visitor) and recver not in (select id from visitor)"),
                           {}, range)
                : WithTime(QStringLiteral("delete from singlelog where (recver=? or sender=?) "
                                          "and (chat_type=1 or chat_type=2)"),
                           {id, id}, range)});
    case kMultiPerson:
      return RunAll(
          path,
          {WithTime(QStringLiteral("delete from multilogatt where multilog_id in (select id "
                                   "from multilog where create_id<>0)"),
                    {}, range),
           {QStringLiteral("delete from multilog where create_id<>0 and not exists (select 1 "
                           "from multilogatt where multilogatt.multilog_id=multilog.id)"),
            {}}});
    case kFile:
    case kBroadcast: {
      const QString table = kind == kFile ? QStringLiteral("filelognew")
                                          : QStringLiteral("broadcastlog");
      // "where 1" is always true and only gives the time condition something to attach to. For a
      // single partner, the rows this partner sent are deleted.
      return RunAll(path, {root ? WithTime(QStringLiteral("delete from %1 where 1").arg(table),
                                           {}, range)
                                : WithTime(QStringLiteral("delete from %1 where sender=?")
                                               .arg(table),
                                           {id}, range)});
    }
    case kVisitorWeb:
    case kVisitorWeChat:
    case kVisitorApp:
      return RunAll(
          path,
          {root ? WithTime(QStringLiteral("delete from singlelog where exists (select 1 from "
                                          "visitor where singlelog.chat_type<>1 and "
                                          "visitor.type in (%1) and (singlelog.sender=visitor.id "
                                          "or singlelog.recver=visitor.id))")
                               .arg(VisitorTypes(kind)),
                           {}, range)
                : WithTime(QStringLiteral("delete from singlelog where (recver=? or sender=?) "
                                          "and chat_type<>1"),
                           {id, id}, range)});
    default:
      // Unlike DeleteRow, an unknown kind counts as a failure here.
      return false;
  }
}

}  // namespace HistoryDeletes
