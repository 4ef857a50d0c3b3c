/*
 * Keeps a tally of rows per conversation for two logs and brings it up to date by two routes.
 * EnsureConversationCounts creates a missing tally, fills it from the log and attaches triggers
 * that carry later writes. CountAddedRows does the same sums for a range of ids the triggers did
 * not see. Both routes build their SQL from InsertMissing and Adjust, so they match conversations
 * by the same rule. Table and column names are pasted into the text because SQLite binds values
 * only.
 */
#include "ConversationCounts.h"

#include <sqlcipher/sqlite3.h>

#include <QStringList>

#include <vector>

#include "Log.h"
#include "SqlTransaction.h"
#include "Sqlite.h"

namespace {

const char16_t* const kLogs[] = {u"singlelog", u"multilogatt"};

// The columns that tell a log's conversations apart; none for another table.
QStringList KeysOf(const QString& log) {
  // The order matters: CreateCounts gives the second key an index of its own, and CountAddedRows
  // binds its values in this order.
  if (log == u"singlelog")
    return {QStringLiteral("sender"), QStringLiteral("recver"), QStringLiteral("chat_type")};
  if (log == u"multilogatt") return {QStringLiteral("multilog_id")};
  return {};
}

// "k1 IS <row>.k1 AND k2 IS <row>.k2 …"; row "?" gives a parameter per column.
QString SameKeys(const QStringList& keys, const QString& row) {
  // For multilogatt, row "new" gives "multilog_id IS new.multilog_id". With = instead of IS, a
  // NULL key would match no row, so InsertMissing would add another row for it each time and
  // Adjust would change none.
  QStringList parts;
  for (const QString& key : keys)
    parts << (row == u"?" ? key + QStringLiteral(" IS ?")
                          : QStringLiteral("%1 IS %2.%1").arg(key, row));
  return parts.join(QStringLiteral(" AND "));
}

// Makes the row of the given values (row: "new", "old" or "?") when the counts have none.
QString InsertMissing(const QString& counts, const QStringList& keys, const QString& row) {
  // The new row starts at 0 because an Adjust always follows and adds the real amount. With "?"
  // the keys are bound twice, first for the SELECT and then for the WHERE. A unique index could
  // not replace the NOT EXISTS test, since SQLite treats NULLs in one as distinct.
  QStringList values;
  for (const QString& key : keys)
    values << (row == u"?" ? QStringLiteral("?") : row + u'.' + key);
  return QStringLiteral(
             "INSERT INTO %1 (%2,n) SELECT %3,0 WHERE NOT EXISTS (SELECT 1 FROM %1 "
             "WHERE %4)")
      .arg(counts, keys.join(u','), values.join(u','), SameKeys(keys, row));
}

// Changes the count of the row of the given values by delta ("1", "-1" or "?").
QString Adjust(const QString& counts, const QStringList& keys, const QString& row,
               const QString& delta) {
  return QStringLiteral("UPDATE %1 SET n=n+(%2) WHERE %3").arg(counts, delta, SameKeys(keys, row));
}

// A trigger's statements for one row written (row "new") or removed (row "old").
QString CountRow(const QString& counts, const QStringList& keys, const QString& row) {
  // Removing the last row of a conversation leaves its tally row with n at 0, which adds nothing
  // to a sum over n.
  if (row == u"old") return Adjust(counts, keys, row, QStringLiteral("-1")) + u';';
  return InsertMissing(counts, keys, row) + u';' + Adjust(counts, keys, row, QStringLiteral("1")) +
         u';';
}

bool Run(CSqlite& db, const QString& sql, const SqlParams& params = {}) {
  if (db.Execute(sql, params) == 0) return true;
  LogError(__FILE__, __LINE__, u"%s: %s\r\n", sql, db.GetErrorMessage());
  return false;
}

// The counts table, its rows and its triggers, in one transaction.
bool CreateCounts(CSqlite& db, const QString& log) {
  const QString counts = ConversationCountsTable(log);
  const QStringList keys = KeysOf(log);
  const QString columns = keys.join(u',');
  QStringList typed;
  for (const QString& key : keys)
    typed << key + QStringLiteral(" INTEGER");
  // HasConversationCounts looks for the table alone, so a table committed without its triggers
  // would pass as complete and never be finished. Hence everything is committed together or not at
  // all.
  SqlTransaction transaction(db);
  if (!transaction.IsOpen()) return false;
  // The first failure skips the statements after it. The rows are counted before the triggers
  // exist, and the shared transaction leaves no gap in which a row could be missed.
  bool ok =
      Run(db, QStringLiteral("CREATE TABLE %1 (%2,n INTEGER)").arg(counts, typed.join(u','))) &&
      Run(db, QStringLiteral("CREATE INDEX %1_keys ON %1 (%2)").arg(counts, columns)) &&
      Run(db, QStringLiteral("INSERT INTO %1 (%2,n) SELECT %2,count(*) FROM %3 GROUP BY %2")
                  .arg(counts, columns, log));
  // The second side of a one-to-one conversation is found by its receiver.
  if (keys.size() > 1)
    ok = ok && Run(db, QStringLiteral("CREATE INDEX %1_%2 ON %1 (%2)").arg(counts, keys[1]));
  // The update trigger fires only when a key column is assigned. It takes the row from its old
  // conversation and adds it to the new one: moving a row from multilog_id 7 to 9 lowers 7 by one
  // and raises 9 by one, while an unchanged key goes from 5 to 4 and back to 5.
  ok = ok &&
       Run(db, QStringLiteral("CREATE TRIGGER %1_insert AFTER INSERT ON %2 BEGIN %3 END")
                   .arg(counts, log, CountRow(counts, keys, QStringLiteral("new")))) &&
       Run(db, QStringLiteral("CREATE TRIGGER %1_delete AFTER DELETE ON %2 BEGIN %3 END")
                   .arg(counts, log, CountRow(counts, keys, QStringLiteral("old")))) &&
       Run(db, QStringLiteral("CREATE TRIGGER %1_update AFTER UPDATE OF %2 ON %3 BEGIN %4%5 END")
                   .arg(counts, columns, log, CountRow(counts, keys, QStringLiteral("old")),
                        CountRow(counts, keys, QStringLiteral("new"))));
  return ok && transaction.Commit();
}

// A column of the current row as the value it holds.
SqlValue ValueAt(const CSqlite& db, int column) {
  // SQLite lets a column hold values of other types than the declared one, so the type is asked
  // for each value. NULL ends in the default branch as an empty value.
  switch (db.GetTypeAt(column)) {
    case SQLITE_INTEGER:
      return db.GetInt64At(column);
    case SQLITE_FLOAT:
      return db.GetDoubleAt(column);
    case SQLITE_TEXT:
      return db.GetTextAt(column);
    case SQLITE_BLOB:
      return db.GetBlobAt(column);
    default:
      return {};
  }
}

}  // namespace

QString ConversationCountsTable(const QString& log) {
  return log + QStringLiteral("_counts");
}

bool EnsureConversationCounts(CSqlite& db) {
  bool ok = true;
  for (const char16_t* name : kLogs) {
    const QString log = QString::fromUtf16(name);
    // CreateCounts stands before ok, so a failure on the first log does not keep the second from
    // getting its counts.
    if (!HasConversationCounts(db, log)) ok = CreateCounts(db, log) && ok;
  }
  return ok;
}

bool HasConversationCounts(CSqlite& db, const QString& log) {
  bool exists = false;
  if (db.ExecuteQuery(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND "
                                     "name=?"),
                      {ConversationCountsTable(log)}) == 0 &&
      db.NextRow() == 0)
    exists = db.GetIntAt(0) > 0;
  db.Finalize();
  return exists;
}

// Each call adds to n, so a range must be counted once only, and not at all if the triggers were
// on while it was written.
bool CountAddedRows(CSqlite& db, const QString& log, std::int64_t first, std::int64_t last) {
  const QStringList keys = KeysOf(log);
  // An unknown log, an empty range or a log without counts leaves nothing to add, which is a
  // success.
  if (keys.isEmpty() || first > last || !HasConversationCounts(db, log)) return true;
  const QString columns = keys.join(u',');
  // The rows' keys and how many rows each has, read before anything is written.
  std::vector<SqlParams> groups;
  if (db.ExecuteQuery(QStringLiteral("SELECT %1,count(*) FROM %2 WHERE id>=? AND id<=? GROUP BY %1")
                          .arg(columns, log),
                      {first, last}) != 0) {
    LogError(__FILE__, __LINE__, u"%s counts: %s\r\n", log, db.GetErrorMessage());
    db.Finalize();
    return false;
  }
  int rc = 0;
  // NextRow gives 0 for a row and 101 (SQLITE_DONE) at the end. Any other code means the groups
  // are incomplete, so none of them is written.
  while ((rc = db.NextRow()) == 0) {
    SqlParams group;
    // The bound includes keys.size() because the count follows the keys: for singlelog columns 0
    // to 2 are keys and column 3 is the count.
    for (int column = 0; column <= keys.size(); ++column)
      group.push_back(ValueAt(db, column));
    groups.push_back(std::move(group));
  }
  db.Finalize();
  if (rc != 101) {
    LogError(__FILE__, __LINE__, u"%s counts: %s\r\n", log, db.GetErrorMessage());
    return false;
  }
  const QString counts = ConversationCountsTable(log);
  const QString insert = InsertMissing(counts, keys, QStringLiteral("?"));
  const QString update = Adjust(counts, keys, QStringLiteral("?"), QStringLiteral("?"));
  for (const SqlParams& group : groups) {
    // For multilogatt, a group (7, 12) binds 7, 7 to the insert and 12, 7 to the update, following
    // the order of the placeholders.
    const SqlParams key(group.begin(), group.end() - 1);
    SqlParams both = key;
    both.insert(both.end(), key.begin(), key.end());
    SqlParams change{group.back()};
    change.insert(change.end(), key.begin(), key.end());
    // Groups handled before a failure are already changed, so on false the caller has to roll back
    // its transaction.
    if (!Run(db, insert, both) || !Run(db, update, change)) return false;
  }
  return true;
}
