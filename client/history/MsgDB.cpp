// The reader's pages, counts, positions, deletions and spans.

#include "MsgDB.h"

#include <QDir>
#include <QFile>

#include "ContactDlgTypes.h"
#include "ConversationLog.h"
#include "GroupCheckRecords.h"
#include "HistoryKind.h"
#include "Log.h"
#include "StatementSupport.h"
#include "TimeTexts.h"

namespace {

constexpr std::int32_t kHiddenVerification = 39;  // a verification type never shown

// Takes its own copy, so the stored row keeps its line ends. A lone carriage return is left as it
// is.
QString UnixLines(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

// A file notice (chat type 2) gets the sender and time too: its line on the page carries the
// reply and delete links, which would otherwise stand on a line of their own.
bool HasHeader(std::int32_t chatType) {
  return chatType == 0 || chatType == 1 || chatType == 2 || chatType == 11 || chatType == 12;
}

}  // namespace

CMsgDB::CMsgDB(std::int32_t ownId) : m_path(MainDatabasePath()), m_ownId(ownId) {
  // Without a user folder PageFolder would be "/msgtemp" at the root of the file system, so
  // nothing is created.
  if (UserFolderPath().isEmpty()) return;
  const QString folder = PageFolder();
  // Only a folder made here gets the owner-only permissions; one that already exists is left as it
  // is.
  if (!QFileInfo(folder).isDir() && QDir().mkpath(folder))
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString CMsgDB::PageFolder() {
  return UserFolderPath() + QStringLiteral("/msgtemp");
}

// Leaves from at its default, which has to be kNumber, since ReadPage looks at page in that case
// only.
PageRows PageRows::Number(std::int32_t page) {
  PageRows rows;
  rows.page = page;
  return rows;
}

// Below is the place the walk starts under; without one it starts at the newest row.
PageRows PageRows::Walk(const std::optional<LogKey>& below) {
  PageRows rows;
  rows.from = From::kWalk;
  rows.below = below;
  return rows;
}

// The list of places is shared and read-only, so the pages cut from it need no copies. Start and
// limit pick this page's part.
PageRows PageRows::Places(std::shared_ptr<const std::vector<LogKey>> places, std::int32_t start,
                          std::int32_t limit) {
  PageRows rows;
  rows.from = From::kPlaces;
  rows.places = std::move(places);
  rows.start = start;
  rows.limit = limit;
  return rows;
}

// Reads the rows of one page in the way that the request names: a walk under a place, a part of a
// known list of places, or a page number that needs the count first. Only a walk can set more; the
// other two leave it false. The result is false when the query has no conversation log, the
// database does not open or the read fails.
bool CMsgDB::ReadPage(const HistoryQuery& query, const PageRows& at, std::vector<LogRow>& rows,
                      bool& more) const {
  more = false;
  const std::optional<ConversationLog> log = ConversationLog::For(query, true);
  if (!log) return false;
  CSqlite db;
  if (db.Open(m_path) != 0) return false;
  switch (at.from) {
    case PageRows::From::kWalk:
      // One more than the page tells whether older matches remain.
      if (!log->ReadOlderThan(db, at.below, kPageSize + 1, rows)) return false;
      more = rows.size() > static_cast<std::size_t>(kPageSize);
      // The surplus row is the oldest and stands at the front, so dropping it keeps the rows
      // nearest to the starting place.
      if (more) rows.erase(rows.begin());
      return true;
    case PageRows::From::kPlaces:
      // A request without a list fails here and is not read as an empty page.
      return at.places && log->ReadKeys(db, *at.places, at.start, at.limit, rows);
    case PageRows::From::kNumber:
      break;
  }
  if (at.page < 0) return false;
  const std::optional<ConversationLog::Counted> counted = CountLog(*log, query, db);
  if (!counted) return false;
  // When counting has also collected the matching keys, the page is cut from them and the search
  // is not run again. Otherwise the slice is read by offset, with the total passed along. Page 2
  // starts at row 2 * kPageSize either way, page 0 being the first.
  if (counted->keys)
    return log->ReadKeys(db, *counted->keys, at.page * kPageSize, kPageSize, rows);
  return log->ReadSlice(db, at.page * kPageSize, kPageSize, counted->count, rows);
}

// Answers from the query alone, without opening the database; a kind without a conversation log
// gives false.
bool CMsgDB::SearchCountFollows(const HistoryQuery& query) const {
  const std::optional<ConversationLog> log = ConversationLog::For(query, true);
  return log && log->CountReadsEachRow();
}

// Gives the places of the newest rows, at most limit of them, in the order ReadOlderThan returns
// them. Such a list can serve PageRows::Places. An empty list means no rows, nothing means that
// the read failed.
std::optional<std::vector<LogKey>> CMsgDB::NewestPlaces(const HistoryQuery& query,
                                                        std::int32_t limit) const {
  const std::optional<ConversationLog> log = ConversationLog::For(query, true);
  if (!log) return std::nullopt;
  CSqlite db;
  std::vector<LogRow> rows;
  if (db.Open(m_path) != 0 || !log->ReadOlderThan(db, std::nullopt, limit, rows))
    return std::nullopt;
  std::vector<LogKey> places;
  places.reserve(rows.size());
  for (const LogRow& row : rows) places.push_back({row.time, row.id});
  return places;
}

std::optional<ConversationLog::Counted> CMsgDB::CountOnOwnConnection(
    const HistoryQuery& query, const std::function<void(CSqlite*)>& opened) const {
  const std::optional<ConversationLog> log = ConversationLog::For(query, true);
  if (!log) return std::nullopt;
  CSqlite db;
  if (db.OpenOwnConnection(m_path) != 0) return std::nullopt;
  // The caller gets the connection only while the count runs. The second call, with null, tells it
  // to drop the pointer, because db is destroyed on return. When the connection does not open,
  // neither call is made.
  opened(&db);
  std::optional<ConversationLog::Counted> counted = log->CountWithKeys(db);
  opened(nullptr);
  return counted;
}

// Keeps the last count, so that turning pages of one conversation does not count again each time.
// One count is kept: another kind, id, time range or text replaces it. The page number is no part
// of the comparison, as the total does not depend on it.
std::optional<ConversationLog::Counted> CMsgDB::CountLog(const ConversationLog& log,
                                                         const HistoryQuery& query,
                                                         CSqlite& db) const {
  // Taken before counting: if the log changes meanwhile, the count is stored under the older stamp
  // and the next call counts again. Without a stamp nothing is reused and nothing is kept.
  const std::optional<ChangeStamp> stamp = ChangeStamp::Of(db);
  const KeptCount* kept = m_keptCount ? &*m_keptCount : nullptr;
  if (stamp && kept && kept->stamp == *stamp && kept->kind == query.kind && kept->id == query.id &&
      kept->time == query.time && kept->contentFilter == query.contentFilter)
    return kept->counted;
  const std::optional<ConversationLog::Counted> counted = log.CountWithKeys(db);
  if (counted && stamp)
    m_keptCount =
        KeptCount{query.kind, query.id, query.time, query.contentFilter, *stamp, *counted};
  return counted;
}

void CMsgDB::GetSingleLogPage(const HistoryQuery& query, std::int32_t page,
                              std::vector<HistoryMessage>& messages) const {
  // The result can be dropped, since more stays false for a numbered page.
  GetSingleLogPage(query, PageRows::Number(page), messages);
}

void CMsgDB::GetMultiLogAttPage(const HistoryQuery& query, std::int32_t page,
                                std::vector<HistoryMessage>& messages, bool group) const {
  GetMultiLogAttPage(query, PageRows::Number(page), messages, group);
}

// Fills the messages of a one-to-one page and returns whether older matches remain. A failed read
// returns false too, with the messages left empty, so false alone does not mean that the oldest
// page was reached.
bool CMsgDB::GetSingleLogPage(const HistoryQuery& query, const PageRows& at,
                              std::vector<HistoryMessage>& messages) const {
  messages.clear();
  if (!HistoryKind::IsSingleLog(query.kind)) return false;
  std::vector<LogRow> rows;
  bool more = false;
  if (!ReadPage(query, at, rows, more)) return false;
  // One message is reused for all rows and copied into the list. The fields set before the loop
  // hold for the whole page; whatever differs by row must be assigned in each round, or it keeps
  // the previous row's value.
  HistoryMessage message;
  message.partner = query.id;
  message.kind = query.kind;
  message.searchHit = !query.contentFilter.isEmpty();
  message.searchText = query.contentFilter.trimmed();
  for (const LogRow& row : rows) {
    message.id = row.id;
    message.sender = row.sender;
    message.side = row.sender == m_ownId ? HistorySide::kOwn : HistorySide::kOther;
    message.receiver = row.receiver;
    message.style = row.style;
    message.time = row.time;
    message.messageType = row.messageType;
    message.content = UnixLines(row.content);
    // The empty header is set explicitly, or a row without one would show the sender and time of
    // the row before.
    message.header = HasHeader(row.chatType)
                         ? QStringLiteral("%1   %2").arg(GetPartnerName(row.sender),
                                                         FormatMessageTime(0, row.time))
                         : QString();
    // On a visitor page a row sent by a visitor belongs to that visitor; the other rows, such as
    // own replies, stay with the queried id.
    message.partner =
        HistoryKind::IsVisitor(query.kind) && IsVisitor(row.sender) ? row.sender : query.id;
    messages.push_back(message);
  }
  return more;
}

bool CMsgDB::GetMultiLogAttPage(const HistoryQuery& query, const PageRows& at,
                                std::vector<HistoryMessage>& messages, bool group) const {
  messages.clear();
  HistoryQuery multi = query;
  // The group flag decides the kind, whatever kind the query carries, so the read and the messages
  // agree.
  multi.kind = group ? HistoryKind::kGroup : HistoryKind::kMultiPerson;
  std::vector<LogRow> rows;
  bool more = false;
  if (!ReadPage(multi, at, rows, more)) return false;
  HistoryMessage message;
  message.partner = query.id;
  message.kind = multi.kind;
  message.searchHit = !query.contentFilter.isEmpty();
  message.searchText = query.contentFilter.trimmed();
  for (const LogRow& row : rows) {
    message.id = row.id;
    message.sender = row.sender;
    message.style = row.style;
    message.time = row.time;
    message.messageType = row.messageType;
    // Unlike one-to-one messages, these get a closing line break after the content.
    message.content = UnixLines(row.content) + u'\n';
    message.header =
        GetPartnerName(row.sender) + QStringLiteral("  ") + FormatMessageTime(0, row.time);
    // Senders 0 and -2 mark notices. This test comes before the comparison with the own id, so
    // such a row is never placed as a person's message.
    if (row.sender == 0 || row.sender == -2)
      message.side = HistorySide::kNotice;
    else
      message.side = row.sender == m_ownId ? HistorySide::kOwn : HistorySide::kOther;
    messages.push_back(message);
  }
  return more;
}

void CMsgDB::GetFriendLogPage(const HistoryQuery& query, std::int32_t page,
                              std::vector<HistoryMessage>& messages) const {
  messages.clear();
  // SQLite treats a negative offset as 0, so without this test a negative page would show the
  // first one.
  if (page < 0) return;
  const SqlClause time = MakeTimeFilter(query.time);
  SqlParams params = time.params;
  // Placeholders are bound in order: those of the time filter stand before the offset in the
  // statement, so the offset goes last.
  params.emplace_back(page * kPageSize);
  HistoryMessage message;
  message.kind = HistoryKind::kVerification;
  message.side = HistorySide::kOther;
  // Type 39 stays out of the pages and the count alike, so that every page but the last is
  // full.
  ForEachRow(
      m_path,
      QStringLiteral("SELECT id,type,partner,remark,logtime,groupsid,reqid,groupname,opname FROM "
                     "friendlog WHERE type<>%1%2 order by logtime ASC,id limit ?,%3")
          .arg(kHiddenVerification)
          .arg(time.text)
          .arg(kPageSize),
      params, [&](const CSqlite& db) {
        const std::int32_t type = db.GetIntAt(1);
        message.id = db.GetIntAt(0);
        // The table has one person per row, who serves as both partner and sender.
        message.partner = message.sender = db.GetIntAt(2);
        message.time = db.GetInt64At(4);
        message.groupServerId = static_cast<std::int32_t>(db.GetInt64At(5));
        message.requestId = static_cast<std::int32_t>(db.GetInt64At(6));
        const QString remark = UnixLines(db.GetTextAt(3));
        const QString time = FormatMessageTime(0, message.time);
        // Types 31 to 50 are group checks, whose text is built from the group and operator names
        // and whose header holds just the time after a tab. Type 30 or 51 takes the other way,
        // with the partner's name in the header.
        if (type < 31 || type > 50) {
          message.content = FriendResultText(type, message.partner, remark);
          message.header = QStringLiteral("%1   %2").arg(GetPartnerName(message.partner), time);
        } else {
          message.content = CGroupCheckRecords::FormatCheckMessage(db.GetTextAt(8), db.GetTextAt(7),
                                                                   type, remark);
          message.header = u'\t' + time;
        }
        messages.push_back(message);
      });
}

// Conversation kinds go through CountLog and so share the kept count with their pages. File,
// broadcast and verification rows are counted directly in their tables. A failure gives 0, the
// same as an empty history.
std::int32_t CMsgDB::CountHistory(const HistoryQuery& query) const {
  if (const std::optional<ConversationLog> log = ConversationLog::For(query, true)) {
    CSqlite db;
    if (db.Open(m_path) != 0) return 0;
    const std::optional<ConversationLog::Counted> counted = CountLog(*log, query, db);
    return counted ? counted->count : 0;
  }
  const SqlClause time = MakeTimeFilter(query.time);
  QString sql;
  SqlParams params;
  switch (query.kind) {
    case HistoryKind::kFile:
    case HistoryKind::kBroadcast:
      // These two lists have no text search, so a search finds nothing in them.
      if (!query.contentFilter.isEmpty()) return 0;
      sql = QStringLiteral("SELECT count(*) FROM %1 WHERE sender=?%2")
                .arg(query.kind == HistoryKind::kFile ? u"filelognew" : u"broadcastlog", time.text);
      params.emplace_back(query.id);
      break;
    case HistoryKind::kVerification:
      // The same type and time conditions as in GetFriendLogPage, so the count fits its pages. A
      // search text is ignored in both.
      sql = QStringLiteral("SELECT count(*) FROM friendlog WHERE type<>%1%2")
                .arg(kHiddenVerification)
                .arg(time.text);
      break;
    default:
      return 0;
  }
  // The id was added first, since "sender=?" stands before the time conditions in the statement.
  params.insert(params.end(), time.params.begin(), time.params.end());
  return static_cast<std::int32_t>(QueryInt64OnPath(m_path, sql, params));
}

// Returns the number of rows and sets position to the target's place among them. If the target is
// not found, position equals the total: with 120 rows it is 120. Both are 0 when the log cannot be
// read or counted.
std::int32_t CMsgDB::LocateHistoryMessage(const HistoryQuery& query, std::int32_t& position) const {
  position = 0;
  const std::optional<ConversationLog> log = ConversationLog::For(query, false);
  if (!log) return 0;
  CSqlite db;
  if (db.Open(m_path) != 0) return 0;
  // The count of the unsearched pages that show the message.
  HistoryQuery unsearched = query;
  // Clearing the text also lets CountLog reuse the count kept for the plain pages of the same
  // conversation.
  unsearched.contentFilter.clear();
  const std::optional<ConversationLog::Counted> counted = CountLog(*log, unsearched, db);
  if (!counted) return 0;
  const std::int32_t total = counted->count;
  // The position of the message itself: ids do not follow the times (imported rows).
  position = log->PositionOf(db, query.target).value_or(total);
  return total;
}

// Deletes one row by its id from the table that the kind selects. A kind with no table here counts
// as success, though nothing is deleted.
bool CMsgDB::DeleteHistoryRecord(std::int32_t kind, std::int32_t id) const {
  QString table;
  if (HistoryKind::IsSingleLog(kind))
    table = QStringLiteral("singlelog");
  else if (HistoryKind::IsMultiLog(kind))
    table = QStringLiteral("multilogatt");
  else if (kind == HistoryKind::kVerification)
    table = QStringLiteral("friendlog");
  else
    return true;
  // A table name cannot be bound as a parameter, so it is put into the text from the fixed names
  // above; the id is bound.
  if (ExecuteOnPath(m_path, QStringLiteral("delete from %1 where id=?").arg(table), {id}))
    return true;
  LogError(__FILE__, __LINE__, u"删除聊天记录失败nmsgtype=%d,nid=%d\r\n", kind, id);
  return false;
}

// Finds the first and last message of a one-to-one conversation. The record is written only after
// both ends have been read, so on false it keeps its old values; on success its other fields still
// do.
bool CMsgDB::GetConversationSpan(const HistoryQuery& query, HistoryRecord& record) const {
  HistoryQuery whole = query;
  // The span covers the whole conversation, whatever time range the query holds.
  whole.time = {};
  const std::optional<ConversationLog> log = ConversationLog::For(whole, false);
  if (!log || !HistoryKind::IsSingleLog(query.kind)) return false;
  CSqlite db;
  if (db.Open(m_path) != 0) return false;
  const std::optional<LogRow> first = log->ReadEnd(db, false);
  const std::optional<LogRow> last = log->ReadEnd(db, true);
  if (!first || !last) return false;
  record.id = query.id;
  record.content = first->content;
  record.firstTime = first->time;
  record.lastTime = last->time;
  return true;
}

bool CMsgDB::ReadNewestMessages(const HistoryQuery& query, std::int32_t limit, std::int64_t maxId,
                                ConversationLog::Order order, std::vector<LogRow>& rows) const {
  const std::optional<ConversationLog> log = ConversationLog::For(query, false);
  if (!log) return false;
  CSqlite db;
  // The read runs only once the database is open, and either failure gives false.
  return db.Open(m_path) == 0 && log->ReadNewest(db, limit, maxId, order, rows);
}

// Nothing is also the answer when the kind has no conversation log or the database does not open.
std::optional<std::int64_t> CMsgDB::NewestMessageId(const HistoryQuery& query) const {
  const std::optional<ConversationLog> log = ConversationLog::For(query, false);
  if (!log) return std::nullopt;
  CSqlite db;
  if (db.Open(m_path) != 0) return std::nullopt;
  return log->NewestId(db);
}
