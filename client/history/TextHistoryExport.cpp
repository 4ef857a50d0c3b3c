/*
 * Turns stored messages into a text file in one pass: Export opens a TextWriter, picks one of
 * three block writers by the request's kind, and closes the file. The TextWriter holds the output
 * file, the partner names and the outcome that the steps share. Conversations are read through its
 * ForEachRow, while broadcasts come ready in the request. Each step returns false on failure, so
 * the && chains stop at the first error, and Fail has by then put the reason into the outcome.
 */
#include "TextHistoryExport.h"

#include <QDateTime>
#include <QFile>

#include <limits>
#include <map>
#include <set>
#include <vector>

#include "DisplayNames.h"
#include "FileResultText.h"
#include "HistoryKind.h"
#include "Log.h"
#include "StatementSupport.h"
#include "StdioFileEx.h"

namespace {

constexpr const char* kLogSource = "TextHistoryExport";
// Opens a block; kEnd repeats the line and adds an empty one, so a closing line and the next
// block's opening line are always one blank line apart.
const QString kSeparator = QString(52, u'=') + QStringLiteral("\r\n");
const QString kEnd = kSeparator + QStringLiteral("\r\n");
const QString kDefaultStyle = QStringLiteral("0,0,0,0,200,0,宋体");

// One message copied out of the database, so it stays valid after the statement is gone. Time and
// id together also mark where the next batch resumes.
struct TextRow {
  std::int64_t id = 0;
  std::int32_t sender = 0;
  std::int64_t time = 0;
  QString content;
};

class TextWriter {
 public:
  // Request and outcome are kept by reference and must outlive the writer; Export declares the
  // outcome first for that reason.
  TextWriter(const ExportRequest& request, TransferOutcome& outcome)
      : m_request(request), m_outcome(outcome) {}

  // Must succeed before Write or NameOf is used: the names are loaded only once the file is open,
  // and until then NameOf would give bare numbers. The result of removing the old file is ignored,
  // because a file that cannot be replaced shows up as a failed open.
  bool Open() {
    QFile::remove(m_request.path);
    if (!m_file.Open(m_request.path, CStdioFileEx::modeCreate | CStdioFileEx::modeWrite |
                                         CStdioFileEx::modeWriteUnicode))
      return Fail(QStringLiteral("cannot create ") + m_request.path);
    LoadPartnerNameMap(m_names);
    return true;
  }

  void Close() { m_file.Close(); }

  bool Write(const QString& text) {
    if (m_file.WriteString(text)) return true;
    return Fail(QStringLiteral("cannot write ") + m_request.path);
  }

  // Falls back to the number itself: id 42 without an entry, or with an empty display name, is
  // written as "42".
  QString NameOf(std::int32_t id) const {
    const auto found = m_names.find(id);
    return found == m_names.end() || found->second.displayName.isEmpty()
               ? QString::number(id)
               : found->second.displayName;
  }

  // The names stored with the record win over a lookup. Otherwise the id list is resolved piece by
  // piece, so "12,,15" skips the gap and gives two names joined by "; ".
  QString MemberNames(const HistoryRecord& record) const {
    if (!record.names.isEmpty()) return record.names;
    QStringList names;
    for (const QString& piece : record.members.split(u',', Qt::SkipEmptyParts))
      names << NameOf(piece.toInt());
    return names.join(QStringLiteral("; "));
  }

  // Every message of the condition in time order, batch by batch, each handed to write.
  bool ForEachRow(const QString& table, const QString& condition, const SqlParams& params,
                  const std::function<bool(const TextRow&)>& write) {
    // The pair (logtime, id) is the read position, starting at the lowest values. If a batch ends
    // at time 100 with id 7, the next one takes id 8 of time 100 and then later times. With the
    // time alone, messages of the same second would be lost or written twice at a batch border.
    std::int64_t afterTime = std::numeric_limits<std::int64_t>::min();
    std::int64_t afterId = std::numeric_limits<std::int64_t>::min();
    // Table and condition become part of the SQL text, so they must be built by the code, with
    // values passed as parameters. The condition is wrapped in nothing, so a top-level OR in it
    // needs its own parentheses, as "(recver=? or sender=?)" has.
    const QString sql = QStringLiteral(
                            "SELECT id,sender,logtime,content FROM %1 WHERE %2 AND (logtime>? OR "
                            "(logtime=? AND id>?)) ORDER BY logtime,id LIMIT 1000")
                            .arg(table, condition);
    while (true) {
      // The inner scope ends the database object before the first row goes to the callback; at
      // most 1000 messages are held in memory at a time.
      std::vector<TextRow> rows;
      {
        CSqlite db;
        SqlParams all = params;
        // Placeholders are filled from left to right: the condition's come first in the text, then
        // the position's three, with the time bound twice.
        all.insert(all.end(), {afterTime, afterTime, afterId});
        if (db.Open(MainDatabasePath()) != 0 || db.ExecuteQuery(sql, all) != 0)
          return Fail(QStringLiteral("read: ") + db.GetErrorMessage());
        int rc = 0;
        while ((rc = db.NextRow()) == 0)
          rows.push_back({db.GetInt64At(0), db.GetIntAt(1), db.GetInt64At(2), db.GetTextAt(3)});
        // 101 is SQLite's code for a finished statement. Any other end means the batch is
        // incomplete, and none of it is written.
        if (rc != 101) return Fail(QStringLiteral("read: ") + db.GetErrorMessage());
      }
      // Only an empty batch ends the loop, so exactly 1000 messages cost a second query that finds
      // none. A condition that matches nothing succeeds too, and its block keeps just its heading
      // and end.
      if (rows.empty()) return true;
      afterTime = rows.back().time;
      afterId = rows.back().id;
      for (const TextRow& row : rows) {
        if (!write(row)) return false;
        // Counted after the write, so a message that failed is not included.
        ++m_outcome.rows;
      }
    }
  }

  // Logs every error but keeps only the first in the outcome, since later ones tend to follow from
  // it. The constant false lets callers return the call directly.
  bool Fail(const QString& error) {
    LogError(kLogSource, __LINE__, u"%s\r\n", error);
    if (m_outcome.error.isEmpty()) m_outcome.error = error;
    return false;
  }

 private:
  const ExportRequest& m_request;
  TransferOutcome& m_outcome;
  CStdioFileEx m_file;
  std::map<std::int32_t, PartnerName> m_names;
};

QString ChatTypeCondition(std::int32_t kind) {
  return kind == HistoryKind::kSingle ? QStringLiteral("chat_type=1")
                                      : QStringLiteral("chat_type<>1");
}

// Both bounds are inclusive and either may be absent. Text and parameter are appended together,
// which keeps the placeholders in step: a start alone adds one clause and one value.
void AddTimeRange(const HistoryTimeRange& time, QString& condition, SqlParams& params) {
  if (time.from) {
    condition += QStringLiteral(" AND logtime>=?");
    params.push_back(*time.from);
  }
  if (time.to) {
    condition += QStringLiteral(" AND logtime<=?");
    params.push_back(*time.to);
  }
}

// Every partner of the kind's conversations within the time span, the user left out, in the
// order of their first message.
bool CategoryPartners(const ExportRequest& request, std::vector<std::int32_t>& ids) {
  QString condition = ChatTypeCondition(request.kind);
  SqlParams params;
  AddTimeRange(request.time, condition, params);
  CSqlite db;
  const QString sql = QStringLiteral(
                          "SELECT CASE WHEN sender=? THEN recver ELSE sender END AS pq_partner, "
                          "min(logtime) AS pq_first FROM singlelog WHERE %1 GROUP BY pq_partner "
                          "ORDER BY pq_first,pq_partner")
                          .arg(condition);
  // The user's id goes first because its placeholder stands in the select list, ahead of the WHERE
  // part. With own id 5, a message from 5 to 9 and one from 9 to 5 both yield partner 9 and fall
  // into one group.
  SqlParams all{request.ownId};
  all.insert(all.end(), params.begin(), params.end());
  if (db.Open(MainDatabasePath()) != 0 || db.ExecuteQuery(sql, all) != 0) return false;
  int rc = 0;
  while ((rc = db.NextRow()) == 0) {
    const std::int32_t id = db.GetIntAt(0);
    // A message the user sent to himself yields his own id as partner.
    if (id != request.ownId) ids.push_back(id);
  }
  return rc == 101;
}

bool WritePartners(TextWriter& writer, const ExportRequest& request) {
  std::vector<std::int32_t> ids;
  // A node id of -1 stands for the whole category. An empty row selection also ends up there,
  // through the last branch.
  if (request.byPartner && request.nodeId != -1) {
    ids.push_back(request.nodeId);
  } else if (!request.byPartner && !request.ids.empty()) {
    ids = request.ids;
  } else if (!CategoryPartners(request, ids)) {
    return writer.Fail(QStringLiteral("partners of kind %1").arg(request.kind));
  }
  if (!writer.Write(QStringLiteral("会话消息：\r\n"))) return false;
  for (const std::int32_t id : ids) {
    QString condition =
        QStringLiteral("(recver=? or sender=?) AND ") + ChatTypeCondition(request.kind);
    SqlParams params{id, id};
    AddTimeRange(request.time, condition, params);
    // The && order is the order in the file: heading, messages, end line. The first failure stops
    // the remaining partners, and what was written before stays in the file.
    const bool written =
        writer.Write(kSeparator + QStringLiteral("参与者：%1  %2\r\n消息内容：\r\n")
                                      .arg(writer.NameOf(id), request.ownName)) &&
        writer.ForEachRow(QStringLiteral("singlelog"), condition, params,
                          [&writer](const TextRow& row) {
                            return writer.Write(QStringLiteral("%1   %2\r\n")
                                                    .arg(writer.NameOf(row.sender),
                                                         TextHistoryExport::TimeText(row.time)) +
                                                row.content + QStringLiteral("\r\n\r\n"));
                          }) &&
        writer.Write(kEnd);
    if (!written) return false;
  }
  return true;
}

bool WriteConversations(TextWriter& writer, const ExportRequest& request) {
  if (!writer.Write(QStringLiteral("多人会话：\r\n"))) return false;
  for (const HistoryRecord& record : request.records) {
    QString condition = QStringLiteral("multilog_id=?");
    SqlParams params{record.id};
    AddTimeRange(request.time, condition, params);
    const bool written =
        writer.Write(
            kSeparator +
            QStringLiteral("参与者：%1\r\n会话内容：\r\n").arg(writer.MemberNames(record))) &&
        writer.ForEachRow(QStringLiteral("multilogatt"), condition, params,
                          [&writer](const TextRow& row) {
                            QString content = row.content;
                            // File result notices are stored in a form that needs the members'
                            // names, so they are turned into readable text before the line is put
                            // together.
                            if (IsFileResultNotice(row.sender, content))
                              content = FileResultText(content, [&writer](std::int32_t id) {
                                return writer.NameOf(id);
                              });
                            content += QStringLiteral("\r\n\r\n");
                            // Sender 0 marks a system message, which gets a fixed label instead of
                            // a name and time.
                            if (row.sender == 0)
                              return writer.Write(QStringLiteral("\r\n【系统】:") + content);
                            return writer.Write(QStringLiteral("%1  %2\r\n")
                                                    .arg(writer.NameOf(row.sender),
                                                         TextHistoryExport::TimeText(row.time)) +
                                                content);
                          }) &&
        writer.Write(kEnd);
    if (!written) return false;
  }
  return true;
}

bool WriteBroadcasts(TextWriter& writer, TransferOutcome& outcome, const ExportRequest& request) {
  if (!writer.Write(QStringLiteral("广播消息：\r\n"))) return false;
  for (const HistoryRecord& record : request.records) {
    const QString body = record.style == kDefaultStyle ? record.content : record.style;
    const bool written =
        writer.Write(kSeparator +
                     QStringLiteral("发送者：%1\r\n参与者：%2\r\n发送时间：%3\r\n内容：\r\n%4\r\n")
                         .arg(writer.NameOf(record.sender), writer.MemberNames(record),
                              TextHistoryExport::TimeText(record.firstTime), body) +
                     kEnd);
    if (!written) return false;
    // Broadcasts do not pass through ForEachRow, so they are counted here.
    ++outcome.rows;
  }
  return true;
}

}  // namespace

// The file is created before the kind is examined, so a kind without a text form still replaces
// whatever was at that path and then reports an error.
TransferOutcome TextHistoryExport::Export(const ExportRequest& request) {
  TransferOutcome outcome;
  TextWriter writer(request, outcome);
  if (!writer.Open()) return outcome;
  if (HistoryKind::IsSingleLog(request.kind)) {
    outcome.ok = WritePartners(writer, request);
  } else if (request.kind == HistoryKind::kMultiPerson) {
    outcome.ok = WriteConversations(writer, request);
  } else if (request.kind == HistoryKind::kBroadcast) {
    outcome.ok = WriteBroadcasts(writer, outcome, request);
  } else {
    outcome.ok = writer.Fail(QStringLiteral("no text export of kind %1").arg(request.kind));
  }
  writer.Close();
  return outcome;
}

// Takes seconds since the epoch. Month and day are padded to two digits: 5 March 2021, 9:07 in the
// morning, gives "2021年03月05日 09:07:00".
QString TextHistoryExport::TimeText(std::int64_t time) {
  const QDateTime local = QDateTime::fromSecsSinceEpoch(time);
  return QStringLiteral("%1年%2月%3日 %4")
      .arg(local.date().year())
      .arg(local.date().month(), 2, 10, QLatin1Char('0'))
      .arg(local.date().day(), 2, 10, QLatin1Char('0'))
      .arg(local.toString(QStringLiteral("HH:mm:ss")));
}
