// The reader's lists: partners of a kind, first message times, multi-person conversations and
// groups, recent conversations, and the file, system and broadcast rows.

#include <algorithm>
#include <set>
#include <utility>

#include "AppGlobals.h"
#include "ContactStatements.h"
#include "ConversationMatches.h"
#include "HistoryFilters.h"
#include "HistoryKind.h"
#include "HistoryPartnerStatements.h"
#include "Log.h"
#include "MsgDB.h"
#include "PicTags.h"
#include "PublicGroupInfo.h"
#include "SearchGramSample.h"
#include "StatementSupport.h"
#include "TextLists.h"

namespace {

// Stored text, not an id list: a broadcast row holds it in its partner column, and
// GetBroadcastLogList compares the whole value. If it changes here, rows already stored with the
// old wording go through the id-list path instead.
const QString kSendingBlocked = QStringLiteral("系统提示：禁止发送消息！");
const QString kDefaultStyle = QStringLiteral("0,0,0,0,200,0,宋体");

// Compares whole ids, not text, so looking for 12 does not hit a member 112. With no ids to look
// for, the answer is false.
bool ContainsAny(const QString& members, const std::vector<std::int32_t>& ids) {
  std::vector<std::int32_t> listed;
  SplitIdList(listed, members);
  return std::ranges::any_of(
      ids, [&](std::int32_t id) { return std::ranges::find(listed, id) != listed.end(); });
}

// Accepts either slash, whichever comes last: in "C:\a/b.txt" they stand at 2 and 4, so the text
// from 5, "b.txt", is returned. With no separator both searches give -1 and the whole path comes
// back; a path ending in one gives an empty string.
QString AfterLastSeparator(const QString& path) {
  const qsizetype cut = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
  return path.mid(cut + 1);
}

}  // namespace

// Relies on LoadContactNameMap having run: an id that GetPartnerItem does not find is skipped, and
// the visitor test uses the set loaded there. The order is that of the statement, and a kind
// without a statement leaves the list empty.
void CMsgDB::GetHistoryPartners(std::int32_t kind, std::vector<HistoryNodeData>& items) const {
  items.clear();
  QString sql;
  // Each partner once, at the place of its newest row.
  if (kind == HistoryKind::kSingle || HistoryKind::IsVisitor(kind)) {
    sql = HistoryPartnerStatements::NewestRowPerPartner(kind);
  } else if (kind == HistoryKind::kFile || kind == HistoryKind::kBroadcast) {
    // In the ORDER BY, id is the alias of sender, which SQLite prefers to the table's own id
    // column; it settles ties. Sender 7 with times 100 and 300 and sender 5 with 300 come out as
    // 5, then 7.
    sql = QStringLiteral(
              "SELECT sender AS id,max(logtime) AS newest FROM %1 GROUP BY sender "
              "ORDER BY newest DESC,id")
              .arg(kind == HistoryKind::kFile ? u"filelognew" : u"broadcastlog");
  } else {
    return;
  }
  // In the file and broadcast lists an entry is a sender, so the signed-in user may appear; in the
  // conversation kinds the own id is no partner and is dropped below.
  const bool senders = kind == HistoryKind::kFile || kind == HistoryKind::kBroadcast;
  ForEachRow(m_path, sql, {}, [&](const CSqlite& db) {
    HistoryNodeData item;
    item.kind = kind;
    const std::int32_t id = db.GetIntAt(0);
    if (!GetPartnerItem(id, item)) return;
    if (id == m_ownId && !senders) return;
    // A known visitor stays out of the one-to-one list; the visitor kinds do not make this test.
    if (kind == HistoryKind::kSingle && IsVisitor(id)) return;
    items.push_back(item);
  });
}

// Rebuilds the map from nothing, with times only, so content that GetFirstMessage stored for an id
// is lost. GetRecentConversations leaves out every conversation whose id has no entry here.
void CMsgDB::LoadFirstMessageTimes() {
  m_mapIdMin.clear();
  // The earliest row of every id on either side.
  ForEachRow(m_path, HistoryPartnerStatements::OldestRowPerId(), {}, [this](const CSqlite& db) {
    HistoryRecord record;
    record.firstTime = db.GetInt64At(1);
    m_mapIdMin[db.GetIntAt(0)] = record;
  });
}

// Refreshes one id's entry without reloading the map; when the id has no message, an existing
// entry stays as it was. The second SELECT excludes rows the id sent, so a message to oneself is
// not read twice, and the ordering and limit apply to both halves together.
void CMsgDB::GetFirstMessage(std::int32_t id) {
  ForEachRow(m_path,
             QStringLiteral("SELECT content,logtime,id FROM singlelog WHERE sender=? UNION ALL "
                            "SELECT content,logtime,id FROM singlelog WHERE recver=? AND sender<>? "
                            "ORDER BY logtime,id LIMIT 1"),
             {id, id, id}, [&](const CSqlite& db) {
               HistoryRecord record;
               record.firstTime = db.GetInt64At(1);
               // Here style carries the message's content, not a style.
               record.style = db.GetTextAt(0);
               m_mapIdMin[id] = record;
             });
}

// The map is keyed by the multilog row's id; chat_id serves only to look up a group.
// GetMultiLogIdsByTime shows just the conversations found in this map, so it must be loaded first.
void CMsgDB::LoadMultiLogMap(bool group) {
  std::map<std::int32_t, HistoryRecord>& map = group ? m_groups : m_multiPerson;
  map.clear();
  // Rows are gathered first, so that the group lookup and the naming run after the read has ended.
  std::vector<std::pair<HistoryRecord, std::int32_t>> rows;
  ForEachRow(m_path,
             QStringLiteral("SELECT id,chat_id,partner,subject,logtime FROM multilog WHERE %1")
                 .arg(group ? u"create_id=0" : u"create_id<>0"),
             {}, [&](const CSqlite& db) {
               HistoryRecord record;
               record.kind = group ? HistoryKind::kGroup : HistoryKind::kMultiPerson;
               record.id = db.GetIntAt(0);
               record.members = db.GetTextAt(2);
               record.summary = db.GetTextAt(3);
               record.firstTime = db.GetInt64At(4);
               rows.emplace_back(record, db.GetIntAt(1));
             });
  for (auto& [record, chatId] : rows) {
    if (group) {
      PublicGroupInfo info;
      // A group's members come from its group information and replace the partner column read
      // above. A group that is not found stays in the map with no members.
      record.members = GetPublicGroupBySid(chatId, info) ? info.member : QString();
    }
    record.names = MemberNames(record.members);
    map[record.id] = record;
  }
}

// Replaces the whole entry in memory and works the names out again from the members, ignoring
// those passed in. Nothing is written to the database, and the group map is not touched.
void CMsgDB::UpdateMultiChatRecord(const HistoryRecord& record) {
  HistoryRecord updated = record;
  updated.names = MemberNames(record.members);
  m_multiPerson[record.id] = updated;
}

// Both branches feed their rows to add, which filters and completes them from the maps, so
// LoadContactNameMap and LoadFirstMessageTimes must have run before.
void CMsgDB::GetRecentConversations(const HistoryQuery& query,
                                    std::vector<HistoryRecord>& records) const {
  records.clear();
  const auto add = [&](std::int32_t sender, std::int32_t receiver, std::int64_t lastTime,
                       QString summary, std::int32_t visitor) {
    HistoryRecord record;
    record.sender = sender;
    record.lastTime = lastTime;
    record.kind = query.kind;
    // The conversation is filed under the other person: for own id 5, both 5 to 9 and 9 to 5 give
    // 9. Visitor kinds take the visitor id found by the join instead.
    record.id = HistoryKind::IsVisitor(query.kind) ? visitor
                : record.sender == m_ownId         ? receiver
                                                   : record.sender;
    // The match is case-sensitive. An id with no loaded name is dropped only when a filter is set.
    if (!query.nameFilter.isEmpty()) {
      const auto found = m_names.find(record.id);
      if (found == m_names.end() || !found->second.name.contains(query.nameFilter)) return;
    }
    // An id whose first message came after the last load is left out until GetFirstMessage adds
    // it.
    const auto first = m_mapIdMin.find(record.id);
    if (first == m_mapIdMin.end()) {
      LogError(__FILE__, __LINE__, u"m_mapIdMin no find %d\r\n", record.id);
      return;
    }
    record.firstTime = first->second.firstTime;
    record.summary = std::move(summary);
    PicTagsToSummary(record.summary);
    // The two-argument arg replaces both markers in one pass, so a name that itself contains %2 is
    // left intact.
    record.names =
        QStringLiteral("%1; %2").arg(GetPartnerName(record.sender), GetPartnerName(receiver));
    records.push_back(record);
  };
  if (query.kind == HistoryKind::kSingle) {
    // One row per pair of people, whichever of them wrote the newest message.
    CSqlite db;
    if (db.Open(m_path) != 0) return;
    SearchGramSample::Refresh(db, m_path, QStringLiteral("singlelog"));
    std::optional<std::vector<ConversationNewest>> rows =
        ConversationMatches::NewestOfEach(db, query.time, query.contentFilter);
    // The rows are already copied out, so the database is released before the names are looked up.
    db.Close();
    if (!rows) return;
    for (ConversationNewest& row : *rows)
      add(row.sender, row.receiver, row.time, std::move(row.content), 0);
  } else if (HistoryKind::IsVisitor(query.kind)) {
    // One row per visitor of the kind's types.
    SqlClause filters = MakeTimeFilter(query.time);
    filters.Append(MakeContentSearch(QStringLiteral("singlelog"), query.contentFilter));
    // With a single max(), SQLite takes the plain columns from the row holding the maximum: a
    // visitor with "hi" at 100 and "bye" at 200 gives one row, 200 and "bye". Another aggregate in
    // its place would lose that pairing. The visitor id is column 5.
    ForEachRow(m_path,
               QStringLiteral(
                   "SELECT singlelog.sender,singlelog.recver,max(singlelog.logtime),"
                   "singlelog.content,singlelog.chat_type,visitor.id FROM singlelog JOIN visitor "
                   "ON visitor.id IN (singlelog.sender,singlelog.recver) WHERE "
                   "singlelog.chat_type<>1 AND visitor.type IN %1%2 GROUP BY visitor.id")
                   .arg(HistoryPartnerStatements::VisitorTypes(query.kind), filters.text),
               filters.params, [&](const CSqlite& db) {
                 add(db.GetIntAt(0), db.GetIntAt(1), db.GetInt64At(2), db.GetTextAt(3),
                     db.GetIntAt(5));
               });
  } else {
    return;
  }
  // Stable, so conversations with equal last times keep the order in which they were read.
  std::ranges::stable_sort(records, LastTimeLess);
}

void CMsgDB::GetMultiLogIdsByTime(const HistoryQuery& query, std::vector<HistoryRecord>& records,
                                  bool group) const {
  records.clear();
  SqlClause scope = {QStringLiteral(" and multilog_id IN (SELECT id FROM multilog WHERE %1)")
                         .arg(group ? u"create_id=0" : u"create_id<>0"),
                     {}};
  // A given id replaces the subquery, while -1 and 0 mean all groups. It is a multilog id, not a
  // chat_id, and multi-person lists ignore it.
  if (group && query.id != -1 && query.id != 0)
    scope = {QStringLiteral(" and multilog_id=?"), {query.id}};
  std::optional<std::vector<ConversationMatches::MultiNewest>> rows;
  {
    CSqlite db;
    if (db.Open(m_path) != 0) return;
    if (!query.contentFilter.isEmpty())
      SearchGramSample::Refresh(db, m_path, QStringLiteral("multilogatt"));
    rows = ConversationMatches::NewestOfEachMulti(db, query.time, query.contentFilter, scope);
  }
  if (!rows) return;
  std::vector<std::int32_t> named;
  FindPartnersByName(query.nameFilter, named);
  const std::map<std::int32_t, HistoryRecord>& map = group ? m_groups : m_multiPerson;
  for (const ConversationMatches::MultiNewest& row : *rows) {
    const auto found = map.find(row.id);
    // This also drops an id that is not of the wanted sort, since the one-id clause above does not
    // check create_id.
    if (found == map.end()) continue;
    // The filter is tested for emptiness first because an empty one finds no ids, and ContainsAny
    // would then reject every row.
    if (!query.nameFilter.isEmpty() && !ContainsAny(found->second.members, named)) continue;
    // A copy, so that turning picture tags into summary text leaves the map's entry unchanged.
    HistoryRecord record = found->second;
    record.kind = group ? HistoryKind::kGroup : HistoryKind::kMultiPerson;
    record.lastTime = row.time;
    PicTagsToSummary(record.summary);
    records.push_back(record);
  }
}

// The names are searched once, and the returned function owns its set of ids, so it outlives this
// call. A filter that matches nobody rejects every sender.
std::function<bool(std::int32_t)> CMsgDB::SenderFilter(const QString& nameFilter) const {
  if (nameFilter.isEmpty()) return [](std::int32_t) { return true; };
  std::vector<std::int32_t> ids;
  FindPartnersByName(nameFilter, ids);
  return [named = std::set<std::int32_t>(ids.begin(), ids.end())](std::int32_t sender) {
    return named.contains(sender);
  };
}

namespace {

// The rows of one sender (all rows for -1), followed by the filters' clauses: the condition and
// its values in order.
std::pair<QString, SqlParams> SenderCondition(std::int32_t sender, const SqlClause& filters) {
  // The true condition "1" gives the filters' text, which the caller puts right after it,
  // something to continue from.
  std::pair<QString, SqlParams> result{QStringLiteral("1"), {}};
  if (sender != -1) {
    result.first = QStringLiteral("sender=?");
    result.second.emplace_back(sender);
  }
  // Values are bound by position, so the sender must come before the filters' values: sender 7
  // with filter values a and b gives 7, a, b.
  result.second.insert(result.second.end(), filters.params.begin(), filters.params.end());
  return result;
}

}  // namespace

void CMsgDB::GetFileLogList(const HistoryQuery& query, std::vector<HistoryRecord>& records) const {
  records.clear();
  SqlClause filters = MakeTimeFilter(query.time);
  filters.Append(MakeLikeFilter(HistoryKind::kFile, query.contentFilter));
  const auto [condition, params] = SenderCondition(query.id, filters);
  const auto passes = SenderFilter(query.nameFilter);
  ForEachRow(m_path,
             QStringLiteral("SELECT id,sender,partner,fileid,filename,filesize,logtime FROM "
                            "filelognew WHERE %1%2 ORDER BY logtime DESC,id DESC")
                 .arg(condition, filters.text),
             params, [&](const CSqlite& db) {
               HistoryRecord record;
               record.kind = HistoryKind::kFile;
               record.id = db.GetIntAt(0);
               record.sender = db.GetIntAt(1);
               // Names live in memory and not in the log table, so this filter runs on each row
               // read and not in the SQL.
               if (!passes(record.sender)) return;
               record.fileId = db.GetIntAt(3);
               record.path = db.GetTextAt(4);
               record.fileSize = db.GetInt64At(5);
               record.firstTime = db.GetInt64At(6);
               // The number goes in first and the stored text last, so a percent sign in that text
               // is not taken for a marker. Sender 7 with partners "8,9" gives "7,8,9".
               record.members = QStringLiteral("%1,%2").arg(record.sender).arg(db.GetTextAt(2));
               record.names = MemberNames(record.members);
               record.summary = AfterLastSeparator(record.path);
               records.push_back(record);
             });
}

void CMsgDB::GetSystemLogList(const HistoryQuery& query,
                              std::vector<HistoryRecord>& records) const {
  SqlClause filters = MakeTimeFilter(query.time);
  // For system messages the name filter searches the subject, not the senders' names, and the
  // query's id is not used.
  filters.Append(MakeLikeFilter(HistoryKind::kSystemSubject, query.nameFilter));
  filters.Append(MakeLikeFilter(HistoryKind::kSystem, query.contentFilter));
  const QString names = g_strTitleName + QStringLiteral("用户");
  ForEachRow(m_path,
             QStringLiteral("SELECT id,sender,subject,style,content,logtime FROM systemlog WHERE "
                            "1%1 ORDER BY logtime DESC,id DESC")
                 .arg(filters.text),
             filters.params, [&](const CSqlite& db) {
               HistoryRecord record;
               record.kind = HistoryKind::kSystem;
               record.id = db.GetIntAt(0);
               record.sender = db.GetIntAt(1);
               record.summary = db.GetTextAt(2);
               record.style = db.GetTextAt(3);
               record.content = db.GetTextAt(4);
               record.firstTime = db.GetInt64At(5);
               record.names = names;
               records.push_back(record);
             });
}

void CMsgDB::GetBroadcastLogList(const HistoryQuery& query,
                                 std::vector<HistoryRecord>& records) const {
  SqlClause filters = MakeTimeFilter(query.time);
  filters.Append(MakeLikeFilter(HistoryKind::kBroadcast, query.contentFilter));
  const auto [condition, params] = SenderCondition(query.id, filters);
  const auto passes = SenderFilter(query.nameFilter);
  ForEachRow(m_path,
             QStringLiteral("SELECT id,sender,partner,style,content,logtime FROM broadcastlog "
                            "WHERE %1%2 ORDER BY logtime DESC,id DESC")
                 .arg(condition, filters.text),
             params, [&](const CSqlite& db) {
               HistoryRecord record;
               record.kind = HistoryKind::kBroadcast;
               record.id = db.GetIntAt(0);
               record.sender = db.GetIntAt(1);
               if (!passes(record.sender)) return;
               const QString partner = db.GetTextAt(2);
               record.style = db.GetTextAt(3);
               record.content = db.GetTextAt(4);
               record.firstTime = db.GetInt64At(5);
               // The partner column holds no ids in this case, so the sender is the only member
               // and the names are put together without MemberNames.
               if (partner == kSendingBlocked) {
                 record.members = QString::number(record.sender);
                 record.names = QStringLiteral("系统; ") + GetPartnerName(record.sender);
               } else {
                 record.members = QStringLiteral("%1,%2").arg(record.sender).arg(partner);
                 record.names = MemberNames(record.members);
               }
               // Only an exact match with the default style makes the content the summary; any
               // other style value, even an empty one, is itself shown.
               record.summary = record.style == kDefaultStyle ? record.content : record.style;
               records.push_back(record);
             });
}

// The system and broadcast lists add to what the vector holds, while the others clear it first.
// Kinds not named here, such as files and visitors, leave it untouched, so a caller reusing a
// vector must clear it.
void CMsgDB::GetConversationList(const HistoryQuery& query,
                                 std::vector<HistoryRecord>& records) const {
  switch (query.kind) {
    case HistoryKind::kSingle:
      GetRecentConversations(query, records);
      break;
    case HistoryKind::kMultiPerson:
      GetMultiLogIdsByTime(query, records, false);
      break;
    case HistoryKind::kSystem:
      GetSystemLogList(query, records);
      break;
    case HistoryKind::kBroadcast:
      GetBroadcastLogList(query, records);
      break;
    case HistoryKind::kGroup:
      GetMultiLogIdsByTime(query, records, true);
      break;
    default:
      break;
  }
}
