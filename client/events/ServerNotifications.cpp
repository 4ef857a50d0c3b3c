/*
 * Receives server notices through the main window's route table and acts on them by sub-code.
 * OnServerNotification takes ownership of the record behind lParam and hands it to a database
 * step, the incoming queue or the host. Sub-codes outside its switch are offered to the call
 * notices' handler, and those of the voice, meeting and remote-assistance family are logged when
 * it declines. The database steps open the main database anew for each change, and the host hears
 * of a stamp only after its row is written.
 */
#include "ServerNotifications.h"

#include <vector>

#include "CallRecorder.h"
#include "ChatWindows.h"
#include "DatabaseUpdateRecord.h"
#include "IncomingQueue.h"
#include "Log.h"
#include "PendingNotices.h"
#include "RecentStatements.h"
#include "ServerNotificationHost.h"
#include "Sqlite.h"
#include "StatementSupport.h"
#include "TextLists.h"
#include "UiThread.h"

namespace {

// SQLite's codes of a statement that ran to its end.
bool Succeeded(int code) {
  // A statement that stops at a row (100) counts as failed here.
  return code == 0 || code == 101;
}

// The sub-codes whose handlers live elsewhere: the voice, meeting and remote-assistance
// notices.
bool HandledElsewhere(WPARAM subCode) {
  switch (subCode) {
    case kNoticeRemoteAssistRequest:
    case kNoticeRemoteAssistReply:
      return true;
    default:
      return subCode >= kNoticeVoiceInvite && subCode <= kNoticeMeetingRemoved;
  }
}

}  // namespace

CServerNotifications::CServerNotifications(ServerNotificationHost& host, MessageRoutes& routes)
    : m_host(host), m_routes(routes) {
  // m_routes is the last member and so is destroyed first: the route is gone before the handler
  // and queue pointer it uses.
  m_routes.On(kMsgServerNotice,
              [this](WPARAM subCode, LPARAM lParam) { OnServerNotification(subCode, lParam); });
}

void CServerNotifications::OnServerNotification(WPARAM subCode, LPARAM lParam) {
  PQ_ASSERT_UI_THREAD();
  switch (subCode) {
    case kNoticeDatabaseUpdate:
      // An empty result from Take ends the notice without any work.
      if (auto update = kMsgDatabaseUpdateNotice.Take(lParam)) ApplyDatabaseUpdate(*update);
      return;
    case kNoticeMessageId:
      if (auto stamp = kMsgMessageIdNotice.Take(lParam)) {
        if (!m_queue) {
          RecordMessageStamp(*stamp);
          return;
        }
        // The record moves into the event and lives there until the queue runs it. The event also
        // holds a bare this, so this object must outlive the events it queues.
        m_queue->QueueEvent([this, stamp = std::move(stamp)] { RecordMessageStamp(*stamp); });
      }
      return;
    case kNoticeCatchUpEnd:
      if (m_queue) m_queue->EndCatchUp();
      return;
    case kNoticeShowText:
      if (auto text = kMsgShowText.Take(lParam)) m_host.ShowNoticeText(*text);
      return;
    case kNoticeShownDepartments:
      if (auto shown = kMsgShownDepartmentsNotice.Take(lParam)) ApplyShownDepartments(*shown);
      return;
    case kNoticeVisitorRow:
      if (auto text = kMsgVisitorNotice.Take(lParam)) EnsureVisitorRow(*text);
      return;
    case 21:
      DropPendingNotice(QStringLiteral("好友验证消息"));
      m_host.OpenFriendVerifyList();
      return;
    case 26:
      DropPendingNotice(QStringLiteral("群验证消息"));
      m_host.OpenGroupCheckList();
      return;
    default:
      break;
  }
  // lParam is passed on untaken, so the handler can take the record itself. A false return leads
  // on to the log line.
  if (m_callNotices && m_callNotices(subCode, lParam)) return;
  // A record that nobody here takes goes with the message.
  if (HandledElsewhere(subCode)) {
    CallRecorder::Record(u"incoming events",
                         QStringLiteral("handle server notice %1").arg(subCode));
  }
}

bool CServerNotifications::ApplyDatabaseUpdate(const DatabaseUpdateRecord& update) {
  CSqlite db;
  if (db.Open(MainDatabasePath()) != 0) return false;
  // The leading :: reaches the free function; the member of the same name would hide it.
  if (Succeeded(::ApplyDatabaseUpdate(db, update))) return true;
  LogSqlError(QStringLiteral("database update %1 failed: %2")
                  .arg(static_cast<int>(update.kind))
                  .arg(db.GetErrorMessage()));
  return false;
}

bool CServerNotifications::RecordMessageStamp(const MessageIdRecord& stamp) {
  const bool written = WriteOnPath(MainDatabasePath(), [stamp](CSqlite& db) {
    if (Succeeded(ApplyMessageIdRecord(db, stamp))) return true;
    LogSqlError(QStringLiteral("message stamp not stored: %1").arg(db.GetErrorMessage()));
    return false;
  });
  // Stopping here keeps the host's stamp list from naming a message whose stamp the database did
  // not take.
  if (!written) return false;
  MessageStampEntry entry;
  entry.messageType = static_cast<std::int32_t>(stamp.messageType);
  entry.creatorId = static_cast<std::int32_t>(stamp.creatorId);
  entry.chatId = static_cast<std::int32_t>(stamp.chatId);
  // Widened before the shift, because shifting a 32-bit value by 32 is undefined. High 1 and low 5
  // give 4294967301.
  entry.sid =
      static_cast<std::int64_t>((std::uint64_t{stamp.numberHigh} << 32) | stamp.numberLow);
  entry.updateTime = static_cast<std::int32_t>(stamp.updateTime);
  m_host.RecordMessageStamp(entry);
  return true;
}

void CServerNotifications::ApplyShownDepartments(const ShownDepartmentMap& shown) {
  ShownDepartmentMap& current = ShowDepartmentMap();
  // Equal sizes plus every new id being known means the same set. From {1, 2}, {1} differs by size
  // and {1, 3} by the unknown 3; a changed time alone does not rebuild the view.
  bool changed = shown.size() != current.size();
  std::vector<std::int32_t> ids;
  ids.reserve(shown.size());
  for (const auto& [id, time] : shown) {
    if (!current.contains(id)) changed = true;
    ids.push_back(id);
  }
  // Replaced before the host is told, so a rebuild that reads the shared map finds the new set.
  current = shown;
  if (changed) m_host.OrganisationViewChanged();
  QString text;
  JoinIdList(ids, text);
  // The time saved is that of the map's last entry; an empty map has none to read and saves 0.
  SaveShowDepartment(text, shown.empty() ? 0 : shown.rbegin()->second);
}

std::int32_t CServerNotifications::VisitorTypeOfCommand(std::int32_t command) {
  switch (command) {
    case 272:
    case 294:
      return 2;
    case 276:
    case 289:
      return 3;
    default:
      return 1;
  }
}

// False covers a row that already exists as well as malformed text or a database failure. "15,272"
// inserts visitor 15 with type 2.
bool CServerNotifications::EnsureVisitorRow(const QString& text) {
  std::vector<std::int32_t> numbers;
  SplitIdList(numbers, text);
  if (numbers.size() != 2) return false;
  CSqlite db;
  if (db.Open(MainDatabasePath()) != 0) return false;
  if (!RunQuery(db, QStringLiteral("SELECT id,type FROM visitor WHERE id=?;"), {numbers[0]}))
    return false;
  const bool known = db.NextRow() == 0;
  // Ends the SELECT before the same connection runs the INSERT.
  db.Finalize();
  if (known) return false;
  return RunStatement(db, QStringLiteral("INSERT INTO visitor(id,type)  VALUES(?,?);"),
                      {numbers[0], VisitorTypeOfCommand(numbers[1])});
}

void CServerNotifications::DropPendingNotice(const QString& key) {
  m_host.HideTrayTip();
  if (PendingNotices* pending = m_host.Pending()) pending->RemoveFirstWithKey(key);
}
