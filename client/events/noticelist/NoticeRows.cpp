/*
 * Builds list rows, newest first, from the main database or from the friend request records in
 * memory, and turns stored recipient ids into names. A database read is all or nothing: any
 * failure is logged and leaves the list empty.
 */
#include "NoticeRows.h"

#include <QStringList>

#include <algorithm>

#include "Log.h"
#include "Sqlite.h"
#include "StatementSupport.h"

namespace {

constexpr int kDiskFull = 13;
constexpr int kNoMemory = 7;

void LogFailure(const CSqlite& db, int result) {
  const QString text = result == kDiskFull || result == kNoMemory
                           ? QStringLiteral("磁盘空间不足，无法完成操作！")
                           : db.GetErrorMessage();
  LogError(__FILE__, __LINE__, u"MsgChatListDlg: %s\r\n", text);
}

}  // namespace

bool LoadNoticeRows(int mode, std::vector<NoticeRow>& rows) {
  rows.clear();
  CSqlite db;
  int result = db.Open(MainDatabasePath());
  if (result != 0) {
    LogFailure(db, result);
    return false;
  }
  const QString sql = mode == 0
                          ? QStringLiteral("SELECT * FROM broadcastlog order by logtime desc limit 30;")
                          : QStringLiteral("SELECT * FROM systemlog order by logtime desc limit 30;");
  result = db.ExecuteQuery(sql);
  if (result != 0) {
    LogFailure(db, result);
    return false;
  }
  while ((result = db.NextRow()) == 0) {
    NoticeRow row;
    row.kind = mode;
    row.time = db.GetInt(QStringLiteral("logtime"));
    row.body = db.GetText(QStringLiteral("content"));
    if (mode == 0) {
      row.sender = db.GetInt(QStringLiteral("sender"));
      row.partner = db.GetText(QStringLiteral("partner"));
      row.title = db.GetText(QStringLiteral("style"));
      // Otherwise the style column holds the title. With the plain marker the content is itself
      // the text to show, so it moves to title, and the empty body tells readers there is no rich
      // text.
      if (row.title == kPlainBroadcastStyle) {
        row.title = row.body;
        row.body.clear();
      }
    } else {
      row.title = db.GetText(QStringLiteral("subject"));
      row.plainText = db.GetText(QStringLiteral("style"));
    }
    rows.push_back(std::move(row));
  }
  db.Finalize();
  // 101 is the only loop end that counts as success; any other drops the rows read so far.
  if (result != 101) {
    LogFailure(db, result);
    rows.clear();
    return false;
  }
  return true;
}

std::vector<NoticeRow> FriendRequestRows(
    const std::vector<VerifyMessage>& records,
    const std::function<QString(std::int32_t, std::int32_t)>& resultText) {
  std::vector<const VerifyMessage*> requests;
  for (const VerifyMessage& record : records)
    if (record.type < 31) requests.push_back(&record);
  std::stable_sort(requests.begin(), requests.end(), [](const VerifyMessage* a, const VerifyMessage* b) {
    // Compared unsigned, so a time past 2147483647, negative as a signed number, still sorts as
    // newer. Equal times keep the order of the records.
    return static_cast<std::uint32_t>(a->logtime) > static_cast<std::uint32_t>(b->logtime);
  });
  std::vector<NoticeRow> rows;
  rows.reserve(requests.size());
  for (const VerifyMessage* request : requests) {
    NoticeRow row;
    row.kind = 2;
    row.time = request->logtime;
    row.sender = request->partner;
    row.requestType = request->type;
    row.title = resultText(request->type, request->partner);
    row.body = request->remark;
    rows.push_back(std::move(row));
  }
  return rows;
}

// Parts that are not numbers are skipped, and unknown ids stay numbers: "5,x,7" with only 5 known
// as "A" gives "A; 7". Each name brings its own "; ", so the last two characters are cut at the
// end.
QString FormatRecipients(const QString& partner, const std::map<std::int32_t, QString>& names) {
  QString text;
  for (const QString& part : partner.split(u',')) {
    bool ok = false;
    const std::int32_t id = part.trimmed().toInt(&ok);
    if (!ok) continue;
    const auto found = names.find(id);
    text += (found != names.end() ? found->second : QString::number(id)) + QStringLiteral("; ");
  }
  if (text.size() > 2) text.chop(2);
  return text;
}
