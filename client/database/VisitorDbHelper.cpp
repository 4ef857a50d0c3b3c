/*
 * Reads and writes visitor rows together with their WeChat or app details, over one connection
 * held by the object. Reading takes the visitor row first and lets its type choose the details
 * table; saving goes the same way, the visitor row before its details. A record's save runs
 * through RunEither, which pairs an insert with an update so that one of them writes the row
 * whether or not it was stored before. Several statements can make up one save and no transaction
 * is opened here, so a caller that needs them to succeed or fail together wraps them through
 * Connection().
 */
#include "VisitorDbHelper.h"

#include <QDateTime>

#include <map>

#include "Log.h"

namespace {

constexpr std::int64_t kRecentSeconds = 172800;  // 48 hours

// Loading and saving both ask these two tests, so a type reads its details from the table it
// writes them to. A type in neither, such as 2, has no details row.
bool HasWeixinDetails(std::uint16_t type) {
  return type == 1;
}
bool HasAppDetails(std::uint16_t type) {
  return type == 3 || type == 4;
}

// The rows' writes. An insert gives way (OR IGNORE) to a row already stored under its id,
// which the update then writes: the same row as a look-up followed by the one or the other.
QString InsertVisitor() {
  // OR IGNORE gives way only where a uniqueness constraint is broken, so the pairing rests on id
  // being unique in the table; without that a second save would add a second row.
  return u"INSERT OR IGNORE INTO visitor(id, orgid, type, last_send_time, last_staff_if, "
         u"last_login_ip, last_login_province, last_login_city, remark, session_state, state, "
         u"reply_state, state_update_time, update_time) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
         u"?, ?, ?)"_qs;
}
QString UpdateVisitorRow() {
  // The id comes last here and first in the insert. Both orders work with the same column table
  // because RunRecord binds parameters by column name, not by position.
  return u"UPDATE visitor SET orgid=?, type=?, last_send_time=?, last_staff_if=?, "
         u"last_login_ip=?, last_login_province=?, last_login_city=?, remark=?, session_state=?, "
         u"state=?, reply_state=?, state_update_time=?, update_time=? WHERE id=?"_qs;
}
QString InsertWeixin() {
  return u"INSERT OR IGNORE INTO visitor_weixin_info(id, avatar_url, name, sex, subscribe_time, "
         u"subscribe_state) VALUES(?, ?, ?, ?, ?, ?)"_qs;
}
QString UpdateWeixinRow() {
  return u"UPDATE visitor_weixin_info SET avatar_url=?, name=?, sex=?, subscribe_time=?, "
         u"subscribe_state=? WHERE id=?"_qs;
}
QString InsertApp() {
  return u"INSERT OR IGNORE INTO visitor_app_info(id, last_login_longitude, "
         u"last_login_latitude, last_login_address) VALUES(?, ?, ?, ?)"_qs;
}
QString UpdateAppRow() {
  return u"UPDATE visitor_app_info SET last_login_longitude=?, last_login_latitude=?, "
         u"last_login_address=? WHERE id=?"_qs;
}

}  // namespace

VisitorDbHelper::VisitorDbHelper(const QString& path)
    : m_path(path), m_now([] { return QDateTime::currentSecsSinceEpoch(); }) {}

VisitorDbHelper::~VisitorDbHelper() {
  if (m_open == 1) m_db.Close();
}

int VisitorDbHelper::Open() {
  // Opening again first closes the old connection. The flag is cleared before the attempt, so
  // after a failed reopen the operations refuse instead of using a closed connection.
  if (m_open == 1) m_db.Close();
  m_open = 0;
  const int result = m_db.Open(m_path);
  if (result != 0) {
    LogError(__FILE__, __LINE__, u"Open()  ERROR_INFO=%d\r\n", result);
    return result;
  }
  m_open = 1;
  return 0;
}

// True means that the statement ran, not that a row matched: an update for an unknown id also
// succeeds.
bool VisitorDbHelper::Run(const QString& sql, const std::vector<SqlValue>& params) {
  if (m_db.Execute(sql, params) == 0) return true;
  LogError(__FILE__, __LINE__, u"SQL=%s ERROR_INFO=%s\r\n", sql, m_db.GetErrorMessage());
  return false;
}

// The rows are then read from m_db itself, so a caller takes what it needs from one query before
// it starts the next.
bool VisitorDbHelper::Query(const QString& sql, const std::vector<SqlValue>& params) {
  if (m_db.ExecuteQuery(sql, params) == 0) return true;
  LogError(__FILE__, __LINE__, u"SQL=%s ERROR_INFO=%s\r\n", sql, m_db.GetErrorMessage());
  return false;
}

bool VisitorDbHelper::LoadRecentVisitors(std::vector<VisitorInfo>& visitors) {
  if (m_open != 1) return false;
  // The comparison is strict: with the clock at 1000000 the limit is 827200, so a visitor last
  // heard at 827200 is left out and one at 827201 is loaded.
  if (!Query(u"SELECT * FROM visitor WHERE last_send_time>?"_qs, {m_now() - kRecentSeconds}))
    return false;
  // The caller's vector may already hold visitors; only those from this index on receive details
  // below.
  const std::size_t first = visitors.size();
  while (m_db.NextRow() == 0)
    visitors.push_back(ReadRecord(m_db, kVisitorInfoColumns));
  // Both details tables are read whole and matched in memory, which takes two queries instead of
  // one per visitor. If either query fails, the visitors are still returned, without those
  // details.
  std::map<std::int32_t, VisitorWeixinInfo> weixin;
  if (Query(u"SELECT * FROM visitor_weixin_info"_qs, {})) {
    while (m_db.NextRow() == 0) {
      VisitorWeixinInfo details = ReadRecord(m_db, kVisitorWeixinInfoColumns);
      weixin.emplace(details.id, std::move(details));
    }
  }
  std::map<std::int32_t, VisitorAppInfo> app;
  if (Query(u"SELECT * FROM visitor_app_info"_qs, {})) {
    while (m_db.NextRow() == 0) {
      VisitorAppInfo details = ReadRecord(m_db, kVisitorAppInfoColumns);
      app.emplace(details.id, std::move(details));
    }
  }
  m_db.Finalize();
  for (std::size_t i = first; i < visitors.size(); ++i) {
    VisitorInfo& visitor = visitors[i];
    if (HasWeixinDetails(visitor.type)) {
      if (auto found = weixin.find(visitor.id); found != weixin.end())
        visitor.details = found->second;
    } else if (HasAppDetails(visitor.type)) {
      if (auto found = app.find(visitor.id); found != app.end()) visitor.details = found->second;
    }
  }
  return true;
}

bool VisitorDbHelper::GetVisitor(std::int32_t id, VisitorInfo& visitor) {
  // The caller's visitor stays untouched when this returns false, since the columns are read only
  // after a row was found.
  if (m_open != 1 || id <= 0) return false;
  if (!Query(u"SELECT * FROM visitor WHERE id=?"_qs, {id})) return false;
  if (m_db.NextRow() != 0) {
    m_db.Finalize();
    return false;
  }
  // Every column but state_update_time, which keeps the caller's value.
  const std::uint32_t stateUpdateTime = visitor.state_update_time;
  ReadColumns(m_db, visitor, kVisitorInfoColumns);
  visitor.state_update_time = stateUpdateTime;
  // Details left from the caller's earlier use must go, or a visitor whose details row is missing
  // would keep those of another.
  visitor.details = std::monostate{};
  if (HasWeixinDetails(visitor.type)) {
    if (Query(u"SELECT * FROM visitor_weixin_info WHERE id=?"_qs, {id}) && m_db.NextRow() == 0)
      visitor.details = ReadRecord(m_db, kVisitorWeixinInfoColumns);
  } else if (HasAppDetails(visitor.type)) {
    if (Query(u"SELECT * FROM visitor_app_info WHERE id=?"_qs, {id}) && m_db.NextRow() == 0)
      visitor.details = ReadRecord(m_db, kVisitorAppInfoColumns);
  }
  // At most one details row was fetched, so the select may not have run to its end; finalizing it
  // keeps it from holding a read lock on the database.
  m_db.Finalize();
  return true;
}

bool VisitorDbHelper::SaveVisitor(const VisitorInfo* visitor) {
  if (m_open != 1 || visitor == nullptr || visitor->id < 0) return false;
  // A new visitor takes one statement: the insert gives way to the update of a stored row.
  bool inserted = false;
  if (!RunEither(InsertVisitor(), UpdateVisitorRow(), *visitor, kVisitorInfoColumns, &inserted))
    return false;
  // The outcome of the visitor row steers the details. A new visitor of type 1 usually takes two
  // inserts; a known one takes the ignored insert, the visitor update and the details update. A
  // false from here can leave the visitor row already written.
  return SaveDetails(*visitor, inserted ? RowGuess::New : RowGuess::Stored);
}

bool VisitorDbHelper::UpdateVisitor(const VisitorInfo* visitor) {
  if (m_open != 1 || visitor == nullptr || visitor->id < 0) return false;
  if (!RunRecord(UpdateVisitorRow(), *visitor, kVisitorInfoColumns)) return false;
  return SaveDetails(*visitor, RowGuess::Stored);
}

// The details that go with the visitor's type. A visitor row written without the details
// it could carry is still a success: the row is stored, the details arrive later.
bool VisitorDbHelper::SaveDetails(const VisitorInfo& visitor, RowGuess guess) {
  if (HasWeixinDetails(visitor.type)) {
    // get_if yields null also when the variant holds the other kind, so app details on a type 1
    // visitor count as none and are not written.
    const auto* details = std::get_if<VisitorWeixinInfo>(&visitor.details);
    return details == nullptr || WriteWeixinInfo(*details, guess);
  }
  if (HasAppDetails(visitor.type)) {
    const auto* details = std::get_if<VisitorAppInfo>(&visitor.details);
    return details == nullptr || WriteAppInfo(*details, guess);
  }
  return true;
}

bool VisitorDbHelper::UpdateVisitorRemark(std::int32_t id, const QString& remark) {
  if (m_open != 1) return false;
  return Run(u"UPDATE visitor SET remark=? WHERE id=?"_qs, {remark, id});
}

bool VisitorDbHelper::UpdateVisitorState(std::int32_t id, std::uint32_t state,
                                         std::uint32_t sessionState, std::uint32_t replyState,
                                         std::uint32_t stateUpdateTime, std::uint32_t lastStaffIf) {
  if (m_open != 1) return false;
  // These values are bound by position and are all integers, so a swapped pair would go unnoticed:
  // their order must follow the placeholders, with id last.
  return Run(
      u"UPDATE visitor SET state=?, session_state=?, reply_state=?, state_update_time=?, "
      u"last_staff_if=? WHERE id=?"_qs,
      {state, sessionState, replyState, stateUpdateTime, lastStaffIf, id});
}

// Writes the five state columns alone and never inserts; a visitor not yet stored needs
// SaveVisitor.
bool VisitorDbHelper::SaveVisitorState(const VisitorInfo* visitor) {
  if (m_open != 1 || visitor == nullptr || visitor->id < 0) return false;
  return UpdateVisitorState(visitor->id, visitor->state, visitor->session_state,
                            visitor->reply_state, visitor->state_update_time,
                            visitor->last_staff_if);
}

bool VisitorDbHelper::SaveWeixinInfo(const VisitorWeixinInfo* details) {
  if (m_open != 1 || details == nullptr || details->id < 0) return false;
  return WriteWeixinInfo(*details, RowGuess::New);
}

// Changes a stored row only; SaveWeixinInfo is the one that also creates it.
bool VisitorDbHelper::UpdateWeixinInfo(const VisitorWeixinInfo* details) {
  if (m_open != 1 || details == nullptr || details->id < 0) return false;
  return RunRecord(UpdateWeixinRow(), *details, kVisitorWeixinInfoColumns);
}

bool VisitorDbHelper::WriteWeixinInfo(const VisitorWeixinInfo& details, RowGuess guess) {
  // SaveDetails arrives here with only the visitor's id checked. The details carry their own id,
  // and that is the one they are stored under.
  if (details.id < 0) return false;
  return guess == RowGuess::New
             ? RunEither(InsertWeixin(), UpdateWeixinRow(), details, kVisitorWeixinInfoColumns)
             : RunEither(UpdateWeixinRow(), InsertWeixin(), details, kVisitorWeixinInfoColumns);
}

bool VisitorDbHelper::SaveAppInfo(const VisitorAppInfo* details) {
  if (m_open != 1 || details == nullptr || details->id < 0) return false;
  return WriteAppInfo(*details, RowGuess::New);
}

bool VisitorDbHelper::UpdateAppInfo(const VisitorAppInfo* details) {
  if (m_open != 1 || details == nullptr || details->id < 0) return false;
  return RunRecord(UpdateAppRow(), *details, kVisitorAppInfoColumns);
}

// The guess sets only the order. With Stored, an update that changes no row is followed by the
// insert, so a known visitor whose app details arrive late still gets them.
bool VisitorDbHelper::WriteAppInfo(const VisitorAppInfo& details, RowGuess guess) {
  if (details.id < 0) return false;
  return guess == RowGuess::New
             ? RunEither(InsertApp(), UpdateAppRow(), details, kVisitorAppInfoColumns)
             : RunEither(UpdateAppRow(), InsertApp(), details, kVisitorAppInfoColumns);
}
