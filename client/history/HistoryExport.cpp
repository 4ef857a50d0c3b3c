/*
 * Copies the stored messages of one kind from the main database into an export file. ExportToMsr
 * refuses the account's own databases, has the file created with its key row, then picks the
 * export function for the kind. That function turns the request into conditions with bound values,
 * splits long id lists and loops over MsrWriter: ReadBatch fetches the rows after the last row id
 * seen, WriteBatch puts them into the file. They share one TransferOutcome, in which Fail keeps
 * the first error and clears ok. A failed row ends the export, but batches committed before it
 * stay in the file.
 */
#include "HistoryExport.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include "DisplayNames.h"
#include "FileResultText.h"
#include "HistoryKind.h"
#include "HistoryPageText.h"
#include "Log.h"
#include "MsrExportFile.h"
#include "MsrPictures.h"
#include "SessionPaths.h"
#include "SqlTransaction.h"
#include "StatementSupport.h"
#include "UserFolders.h"

namespace {

constexpr const char* kLogSource = "HistoryExport";
// Ids per "in (...)" list: two lists and a few more values stay below the engine's 999.
constexpr std::size_t kIdsPerList = 400;

// The columns a table's export copies (the row id is read first, for the next batch).
struct TableCopy {
  // Table and column names go into the statement text unbound, so they must be constants of the
  // code, not values from a request.
  QString table;
  QStringList columns;
  // An index into columns, not into the query result, where the row id stands first and shifts
  // each column by one.
  int content = -1;  // the column whose picture references are carried along; -1 none
  int sender = -1;
};

// The order of the columns matters: ExportSingleLog reads values 0 and 1 as sender and recver, and
// content must stay the index of "content" (5).
const TableCopy& SingleLogCopy() {
  static const TableCopy copy{QStringLiteral("singlelog"),
                              {u"sender"_qs, u"recver"_qs, u"chat_type"_qs, u"message_type"_qs,
                               u"style"_qs, u"content"_qs, u"logtime"_qs},
                              5,
                              0};
  return copy;
}

// With content at -1, WriteBatch looks for no pictures in these rows.
const TableCopy& BroadcastLogCopy() {
  static const TableCopy copy{
      QStringLiteral("broadcastlog"),
      {u"sender"_qs, u"partner"_qs, u"style"_qs, u"content"_qs, u"logtime"_qs},
      -1,
      0};
  return copy;
}

// ExportMultiLog reads chat_id from value 0 and create_id from value 1, so these two must keep
// their places.
const TableCopy& MultiLogCopy() {
  static const TableCopy copy{
      QStringLiteral("multilog"),
      {u"chat_id"_qs, u"create_id"_qs, u"partner"_qs, u"subject"_qs, u"logtime"_qs},
      -1,
      -1};
  return copy;
}

// ExportMultiLog reads the sender from value 1 and rewrites the text in value 4; a change of the
// column order has to change those numbers there too.
const TableCopy& MultiLogAttCopy() {
  static const TableCopy copy{QStringLiteral("multilogatt"),
                              {u"multilog_id"_qs, u"sender"_qs, u"message_type"_qs, u"style"_qs,
                               u"content"_qs, u"logtime"_qs},
                              4,
                              1};
  return copy;
}

// One row read: its id and the copied columns' values.
struct Row {
  // Marks where the next batch starts and, for a conversation, finds its messages. It is not
  // copied: the file numbers its own rows.
  std::int64_t id = 0;
  SqlParams values;
};

// Keeps the type each value is stored with, so a number stays a number and a blob stays a blob in
// the file. The cases are SQLite's type codes; NULL (5) falls to the default and gives an empty
// value.
SqlValue ColumnValue(const CSqlite& db, int column) {
  switch (db.GetTypeAt(column)) {
    case 1:  // integer
      return SqlValue(db.GetInt64At(column));
    case 2:  // real
      return SqlValue(db.GetDoubleAt(column));
    case 3:  // text
      return SqlValue(db.GetTextAt(column));
    case 4:  // blob
      return SqlValue(db.GetBlobAt(column));
    default:
      return SqlValue();
  }
}

// A value that is not text, NULL included, reads as an empty string instead of throwing.
QString TextOf(const SqlValue& value) {
  const auto* text = std::get_if<QString>(&value.value());
  return text ? *text : QString();
}

// A value that is not an integer reads as 0.
std::int64_t IntOf(const SqlValue& value) {
  const auto* number = std::get_if<std::int64_t>(&value.value());
  return number ? *number : 0;
}

// Holds the export file open for the whole export, while the main database is opened anew for each
// batch. It keeps references to the request and the outcome, so both must outlive it.
class MsrWriter {
 public:
  MsrWriter(const ExportRequest& request, TransferOutcome& outcome)
      : m_request(request), m_outcome(outcome) {}

  bool Open() {
    if (m_file.OpenOwnConnection(m_request.path) != 0) {
      Fail(QStringLiteral("打开导出文件失败！") + m_file.GetErrorMessage());
      return false;
    }
    return true;
  }

  // Reads the rows of table after the row id `after` that pass the condition, at most one
  // batch, holding the main database only meanwhile. False when the read failed.
  bool ReadBatch(const TableCopy& copy, const QString& condition, const SqlParams& params,
                 std::int64_t after, std::vector<Row>& rows) {
    rows.clear();
    // A statement of another thread waiting for the database goes first.
    CSqlite::LetWaitersFirst();
    CSqlite db;
    if (db.Open(MainDatabasePath()) != 0) return Fail(QStringLiteral("main database: open"));
    // The values must follow the order of the question marks in the statement: the row id first,
    // then those of the condition, the limit last.
    SqlParams all{after};
    all.insert(all.end(), params.begin(), params.end());
    all.push_back(HistoryExport::kBatchRows);
    const QString sql = QStringLiteral("SELECT id,%1 FROM %2 WHERE id>? %3 ORDER BY id LIMIT ?")
                            .arg(copy.columns.join(u','), copy.table, condition);
    if (db.ExecuteQuery(sql, all) != 0) return Fail(db.GetErrorMessage());
    int rc = 0;
    while ((rc = db.NextRow()) == 0) {
      Row row;
      row.id = db.GetInt64At(0);
      // Room for the two values that ExportMultiLog appends to each message.
      row.values.reserve(static_cast<std::size_t>(copy.columns.size()) + 2);
      for (int column = 1; column <= copy.columns.size(); ++column)
        row.values.push_back(ColumnValue(db, column));
      rows.push_back(std::move(row));
    }
    db.Finalize();
    // 101 is SQLite's "done". Any other end is an error, and must not pass for the end of the
    // table, or the export would succeed with rows left out.
    if (rc != 101) return Fail(db.GetErrorMessage());
    return true;
  }

  // Writes the rows (and the pictures their texts refer to) in one transaction. extra names
  // columns appended to each row's values. counted: rows add to the outcome's count.
  bool WriteBatch(const TableCopy& copy, const std::vector<Row>& rows, const QStringList& extra,
                  bool counted) {
    if (rows.empty()) return true;
    QStringList columns = copy.columns;
    columns += extra;
    const QString sql = QStringLiteral("insert into %1 (%2) values(%3)")
                            .arg(copy.table, columns.join(u','), SqlPlaceholders(columns.size()));
    SqlTransaction transaction(m_file);
    if (!transaction.IsOpen()) return Fail(m_file.GetErrorMessage());
    std::int64_t written = 0;
    // An insert that fails counts one failed row and gives up the batch; a commit that fails
    // counts the whole batch, 1000 for a full one. Rows count as written only after the commit.
    for (const Row& row : rows) {
      if (m_file.Execute(sql, row.values) != 0) {
        if (counted) ++m_outcome.failedRows;
        return Fail(m_file.GetErrorMessage());
      }
      ++written;
      if (copy.content >= 0)
        CopyPictures(TextOf(row.values[static_cast<std::size_t>(copy.content)]));
    }
    if (!transaction.Commit()) {
      if (counted) m_outcome.failedRows += written;
      return Fail(m_file.GetErrorMessage());
    }
    if (counted) m_outcome.rows += written;
    return true;
  }

  // The label of an id for the file-result notices (names read on first use).
  QString NameOf(std::int32_t id) {
    // Loaded once and kept, so an export without file-result notices never reads the names. An id
    // without a name, or with an empty one, is shown as its number.
    if (!m_names) {
      m_names.emplace();
      LoadPartnerNameMap(*m_names);
    }
    const auto found = m_names->find(id);
    return found == m_names->end() || found->second.displayName.isEmpty()
               ? QString::number(id)
               : found->second.displayName;
  }

  // Returns false so that callers can log and leave in one statement. Only the first error is
  // kept, since later ones tend to follow from it; each is logged.
  bool Fail(const QString& error) {
    LogError(kLogSource, __LINE__, u"%s\r\n", error);
    if (m_outcome.error.isEmpty()) m_outcome.error = error;
    m_outcome.ok = false;
    return false;
  }

 private:
  // A picture is read only from the user's picture folders; one that is missing, elsewhere,
  // too large or unreadable is logged and left out.
  void CopyPictures(const QString& content) {
    for (const QString& path : MsrPictures::CollectPaths(content)) {
      // No failure in this loop reaches the outcome: a message is exported even when its picture
      // is not.
      const std::optional<QString> confined = ConfinedPicturePath(path);
      if (!confined) {
        LogError(kLogSource, __LINE__, u"%s文件不存在！\r\n", path);
        continue;
      }
      QFile file(*confined);
      // A picture of exactly the limit is still copied. A missing file has size 0 and is caught by
      // the open.
      if (file.size() > HistoryExport::kMaxPictureBytes || !file.open(QIODevice::ReadOnly)) {
        LogError(kLogSource, __LINE__, u"f==NULL %s\r\n", path);
        continue;
      }
      const QByteArray bytes = file.readAll();
      // Stored under the path as the message has it, not the confined one, so that the reference
      // in the text still matches.
      if (m_file.Execute(QStringLiteral("insert into pic (path,content,datalen) values(?,?,?)"),
                         {path, bytes, static_cast<std::int64_t>(bytes.size())}) != 0)
        LogError(kLogSource, __LINE__, u"pic: %s\r\n", m_file.GetErrorMessage());
    }
  }

  const ExportRequest& m_request;
  TransferOutcome& m_outcome;
  CSqlite m_file;
  std::optional<std::map<std::int32_t, PartnerName>> m_names;
};

// Time span condition and its values.
void AddTimeRange(const HistoryTimeRange& time, QString& condition, SqlParams& params) {
  // Both ends are inclusive, and either may be absent. The values are appended in the order of the
  // text, so this must be called after the id values are in params.
  if (time.from) {
    condition += QStringLiteral(" and logtime>=?");
    params.push_back(*time.from);
  }
  if (time.to) {
    condition += QStringLiteral(" and logtime<=?");
    params.push_back(*time.to);
  }
}

// The ids of the export: the node for the tree's menu, else the chosen rows; empty: all.
std::vector<std::int32_t> ExportIds(const ExportRequest& request) {
  // Node -1 stands for the whole tree and gives an empty list, which the export functions take as
  // no restriction.
  if (request.byPartner)
    return request.nodeId == -1 ? std::vector<std::int32_t>{}
                                : std::vector<std::int32_t>{request.nodeId};
  std::vector<std::int32_t> ids = request.ids;
  // {-1, 7} becomes {7}, but {-1} becomes empty and so exports all rows.
  ids.erase(std::remove(ids.begin(), ids.end(), -1), ids.end());
  return ids;
}

// 900 ids give lists of 400, 400 and 100.
std::vector<std::vector<std::int32_t>> Chunks(const std::vector<std::int32_t>& ids) {
  std::vector<std::vector<std::int32_t>> chunks;
  for (std::size_t i = 0; i < ids.size(); i += kIdsPerList)
    chunks.emplace_back(
        ids.begin() + static_cast<std::ptrdiff_t>(i),
        ids.begin() + static_cast<std::ptrdiff_t>(std::min(ids.size(), i + kIdsPerList)));
  // One empty list, so that the callers' loops still run once, without an id condition.
  if (chunks.empty()) chunks.emplace_back();
  return chunks;
}

SqlParams IdParams(const std::vector<std::int32_t>& ids) {
  return SqlParams(ids.begin(), ids.end());
}

// Copies every row of the table that passes the condition, batch by batch.
bool CopyRows(MsrWriter& writer, const TableCopy& copy, const QString& condition,
              const SqlParams& params, const std::function<bool(const Row&)>& skip = {}) {
  std::vector<Row> rows;
  // The lowest possible value, so that the first batch leaves out no row id but this one, negative
  // ids included.
  std::int64_t after = std::numeric_limits<std::int64_t>::min();
  while (true) {
    if (!writer.ReadBatch(copy, condition, params, after, rows)) return false;
    if (rows.empty()) return true;
    // Taken before the skipped rows are removed: a batch that is skipped entirely must still move
    // on, and only an empty read ends the loop. 2500 rows take reads of 1000, 1000, 500 and 0.
    after = rows.back().id;
    if (skip) rows.erase(std::remove_if(rows.begin(), rows.end(), skip), rows.end());
    if (!writer.WriteBatch(copy, rows, {}, true)) return false;
  }
}

bool ExportSingleLog(MsrWriter& writer, const ExportRequest& request) {
  // Rows of chat_type 2 pass both conditions; a row whose chat_type is NULL passes neither.
  const QString chatTypes = request.kind == HistoryKind::kSingle
                                ? QStringLiteral(" and (chat_type=1 or chat_type=2)")
                                : QStringLiteral(" and chat_type<>1");
  // A row between partners of two lists is written with the first list only.
  std::set<std::int32_t> earlier;
  for (const std::vector<std::int32_t>& chunk : Chunks(ExportIds(request))) {
    QString condition = chatTypes;
    SqlParams params;
    if (!chunk.empty()) {
      const QString list = SqlPlaceholders(static_cast<int>(chunk.size()));
      condition += QStringLiteral(" and (recver in(%1) or sender in (%1))").arg(list);
      params = IdParams(chunk);
      // The list stands twice in the condition, so its ids are bound twice: at most 800, plus the
      // row id, the two times and the limit, 804 in all.
      const SqlParams twice = IdParams(chunk);
      params.insert(params.end(), twice.begin(), twice.end());
    }
    AddTimeRange(request.time, condition, params);
    // If either side was in an earlier list, that list's query has already matched the row. Two
    // partners within one list need no check, as the "or" finds their row once.
    const auto seen = [&earlier](const Row& row) {
      return earlier.count(static_cast<std::int32_t>(IntOf(row.values[0]))) != 0 ||
             earlier.count(static_cast<std::int32_t>(IntOf(row.values[1]))) != 0;
    };
    if (!CopyRows(writer, SingleLogCopy(), condition, params, seen)) return false;
    earlier.insert(chunk.begin(), chunk.end());
  }
  return true;
}

bool ExportBroadcastLog(MsrWriter& writer, const ExportRequest& request) {
  for (const std::vector<std::int32_t>& chunk : Chunks(ExportIds(request))) {
    QString condition;
    SqlParams params;
    if (!chunk.empty()) {
      // From the tree the ids are senders; from chosen rows they are row ids of broadcastlog
      // itself.
      condition = QStringLiteral(" and %1 in(%2)")
                      .arg(request.byPartner ? QStringLiteral("sender") : QStringLiteral("id"),
                           SqlPlaceholders(static_cast<int>(chunk.size())));
      params = IdParams(chunk);
    }
    AddTimeRange(request.time, condition, params);
    if (!CopyRows(writer, BroadcastLogCopy(), condition, params)) return false;
  }
  return true;
}

// The conversations (without the time span), then each conversation's messages within it,
// every message carrying its conversation's (create_id, chat_id).
bool ExportMultiLog(MsrWriter& writer, const ExportRequest& request) {
  // What a message needs from its conversation: the row id to find it by, and the pair that
  // identifies the conversation in the file, where row ids differ.
  struct Conversation {
    std::int64_t id;
    SqlValue createId;
    SqlValue chatId;
  };
  std::vector<Conversation> conversations;
  for (const std::vector<std::int32_t>& chunk : Chunks(ExportIds(request))) {
    QString condition;
    SqlParams params;
    if (!chunk.empty()) {
      condition =
          QStringLiteral(" and id in(%1)").arg(SqlPlaceholders(static_cast<int>(chunk.size())));
      params = IdParams(chunk);
    }
    std::vector<Row> rows;
    std::int64_t after = std::numeric_limits<std::int64_t>::min();
    while (true) {
      if (!writer.ReadBatch(MultiLogCopy(), condition, params, after, rows)) return false;
      if (rows.empty()) break;
      after = rows.back().id;
      for (const Row& row : rows)
        conversations.push_back({row.id, row.values[1], row.values[0]});
      // Not counted: the outcome's rows are messages only.
      if (!writer.WriteBatch(MultiLogCopy(), rows, {}, false)) return false;
    }
  }
  for (const Conversation& conversation : conversations) {
    QString condition = QStringLiteral(" and multilog_id=?");
    SqlParams params{conversation.id};
    AddTimeRange(request.time, condition, params);
    std::vector<Row> rows;
    std::int64_t after = std::numeric_limits<std::int64_t>::min();
    while (true) {
      if (!writer.ReadBatch(MultiLogAttCopy(), condition, params, after, rows)) return false;
      if (rows.empty()) break;
      after = rows.back().id;
      for (Row& row : rows) {
        SqlValue& content = row.values[4];
        const auto sender = static_cast<std::int32_t>(IntOf(row.values[1]));
        // The export copies no file-result rows, so the id inside a notice would lead nowhere in
        // the file; the names are written out instead.
        if (IsFileResultNotice(sender, TextOf(content)))
          content = FileResultText(TextOf(content),
                                   [&writer](std::int32_t id) { return writer.NameOf(id); });
        // Same order as the extra column names given to WriteBatch below. The import finds the
        // conversation by this pair rather than by multilog_id.
        row.values.push_back(conversation.createId);
        row.values.push_back(conversation.chatId);
      }
      if (!writer.WriteBatch(MultiLogAttCopy(), rows, {u"create_id"_qs, u"chat_id"_qs}, true))
        return false;
    }
  }
  return true;
}

// The signed-in user's own database files are never a target.
bool IsOwnDatabase(const QString& path) {
  const QString target = CanonicalDatabasePath(path);
  for (const QString& file : UserFolders::DatabaseFiles(SessionPaths::Account())) {
    if (CanonicalDatabasePath(file) == target) return true;
  }
  // Checked on its own, so that the main database is refused even if DatabaseFiles does not list
  // it.
  return CanonicalDatabasePath(MainDatabasePath()) == target;
}

}  // namespace

TransferOutcome HistoryExport::ExportToMsr(const ExportRequest& request) {
  TransferOutcome outcome;
  // Comes before Create, the first step that works on the target path.
  if (IsOwnDatabase(request.path)) {
    outcome.error = QStringLiteral("the target is a database of the account");
    LogError(kLogSource, __LINE__, u"%s: %s\r\n", outcome.error, request.path);
    return outcome;
  }
  MsrKeyRow key;
  key.id = request.ownId;
  key.account = request.account;
  key.chattype = request.kind;
  key.exportTime = QDateTime::currentSecsSinceEpoch();
  if (!MsrExportFile::Create(request.path, key, outcome.error)) {
    LogError(kLogSource, __LINE__, u"%s\r\n", outcome.error);
    // The notice is set only when the template file is missing; other failures to create the file
    // are reported through error alone.
    if (!QFileInfo(MsrExportFile::TemplatePath()).isFile()) outcome.notice = outcome.error;
    return outcome;
  }
  // Set before the writer exists, because from here on Fail clears it.
  outcome.ok = true;
  MsrWriter writer(request, outcome);
  if (!writer.Open()) return outcome;
  bool done = false;
  if (HistoryKind::IsSingleLog(request.kind)) {
    done = ExportSingleLog(writer, request);
  } else if (request.kind == HistoryKind::kMultiPerson) {
    done = ExportMultiLog(writer, request);
  } else if (request.kind == HistoryKind::kBroadcast) {
    done = ExportBroadcastLog(writer, request);
  } else {
    writer.Fail(QStringLiteral("no export of kind %1").arg(request.kind));
  }
  outcome.ok = done && outcome.ok;
  return outcome;
}
