#include "VisitorDbHelper.h"

#include <QDateTime>

#include <map>

#include "Log.h"

namespace {

constexpr std::int64_t kRecentSeconds = 172800;  // 48 hours

bool HasWeixinDetails(std::uint16_t type) {
  return type == 1;
}
bool HasAppDetails(std::uint16_t type) {
  return type == 3 || type == 4;
}

void ReadVisitorRow(const CSqlite& db, VisitorInfo& visitor) {
  visitor.id = db.GetInt(u"id"_qs);
  visitor.orgid = static_cast<std::uint32_t>(db.GetInt64(u"orgid"_qs));
  visitor.update_time = static_cast<std::uint32_t>(db.GetInt64(u"update_time"_qs));
  visitor.last_send_time = static_cast<std::uint32_t>(db.GetInt64(u"last_send_time"_qs));
  visitor.last_staff_if = static_cast<std::uint32_t>(db.GetInt64(u"last_staff_if"_qs));
  visitor.type = static_cast<std::uint16_t>(db.GetInt(u"type"_qs));
  visitor.remark = db.GetText(u"remark"_qs);
  visitor.last_login_ip = static_cast<std::uint32_t>(db.GetInt64(u"last_login_ip"_qs));
  visitor.last_login_province = db.GetText(u"last_login_province"_qs);
  visitor.last_login_city = db.GetText(u"last_login_city"_qs);
  visitor.state = static_cast<std::uint32_t>(db.GetInt64(u"state"_qs));
  visitor.reply_state = static_cast<std::uint32_t>(db.GetInt64(u"reply_state"_qs));
  visitor.session_state = static_cast<std::uint32_t>(db.GetInt64(u"session_state"_qs));
}

VisitorWeixinInfo ReadWeixinRow(const CSqlite& db) {
  VisitorWeixinInfo details;
  details.id = db.GetInt(u"id"_qs);
  details.avatar_url = db.GetText(u"avatar_url"_qs);
  details.name = db.GetText(u"name"_qs);
  details.sex = static_cast<std::uint16_t>(db.GetInt(u"sex"_qs));
  details.subscribe_time = static_cast<std::uint32_t>(db.GetInt64(u"subscribe_time"_qs));
  details.subscribe_state = static_cast<std::uint16_t>(db.GetInt(u"subscribe_state"_qs));
  return details;
}

VisitorAppInfo ReadAppRow(const CSqlite& db) {
  VisitorAppInfo details;
  details.id = db.GetInt(u"id"_qs);
  details.phone_type = static_cast<std::uint32_t>(db.GetInt64(u"phone_type"_qs));
  details.last_login_longitude = db.GetDouble(u"last_login_longitude"_qs);
  details.last_login_latitude = db.GetDouble(u"last_login_latitude"_qs);
  details.last_login_address = db.GetText(u"last_login_address"_qs);
  return details;
}

}  // namespace

VisitorDbHelper::VisitorDbHelper(const QString& path)
    : m_path(path), m_now([] { return QDateTime::currentSecsSinceEpoch(); }) {}

VisitorDbHelper::~VisitorDbHelper() {
  if (m_open == 1) m_db.Close();
}

int VisitorDbHelper::Open() {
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

bool VisitorDbHelper::Run(const QString& sql, const std::vector<SqlValue>& params) {
  if (m_db.Execute(sql, params) == 0) return true;
  LogError(__FILE__, __LINE__, u"SQL=%s ERROR_INFO=%s\r\n", sql, m_db.GetErrorMessage());
  return false;
}

bool VisitorDbHelper::Query(const QString& sql, const std::vector<SqlValue>& params) {
  if (m_db.ExecuteQuery(sql, params) == 0) return true;
  LogError(__FILE__, __LINE__, u"SQL=%s ERROR_INFO=%s\r\n", sql, m_db.GetErrorMessage());
  return false;
}

bool VisitorDbHelper::RowExists(const QString& sql, std::int32_t id) {
  if (!Query(sql, {id})) return false;
  const bool found = m_db.NextRow() == 0;
  m_db.Finalize();
  return found;
}

bool VisitorDbHelper::LoadRecentVisitors(std::vector<VisitorInfo>& visitors) {
  if (m_open != 1) return false;
  if (!Query(u"SELECT * FROM visitor WHERE last_send_time>?"_qs, {m_now() - kRecentSeconds}))
    return false;
  const std::size_t first = visitors.size();
  while (m_db.NextRow() == 0) {
    VisitorInfo visitor;
    ReadVisitorRow(m_db, visitor);
    visitor.state_update_time = static_cast<std::uint32_t>(m_db.GetInt64(u"state_update_time"_qs));
    visitors.push_back(std::move(visitor));
  }
  std::map<std::int32_t, VisitorWeixinInfo> weixin;
  if (Query(u"SELECT * FROM visitor_weixin_info"_qs, {})) {
    while (m_db.NextRow() == 0) {
      VisitorWeixinInfo details = ReadWeixinRow(m_db);
      weixin.emplace(details.id, std::move(details));
    }
  }
  std::map<std::int32_t, VisitorAppInfo> app;
  if (Query(u"SELECT * FROM visitor_app_info"_qs, {})) {
    while (m_db.NextRow() == 0) {
      VisitorAppInfo details = ReadAppRow(m_db);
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
  if (m_open != 1 || id <= 0) return false;
  if (!Query(u"SELECT * FROM visitor WHERE id=?"_qs, {id})) return false;
  if (m_db.NextRow() != 0) {
    m_db.Finalize();
    return false;
  }
  ReadVisitorRow(m_db, visitor);
  visitor.details = std::monostate{};
  if (HasWeixinDetails(visitor.type)) {
    if (Query(u"SELECT * FROM visitor_weixin_info WHERE id=?"_qs, {id}) && m_db.NextRow() == 0)
      visitor.details = ReadWeixinRow(m_db);
  } else if (HasAppDetails(visitor.type)) {
    if (Query(u"SELECT * FROM visitor_app_info WHERE id=?"_qs, {id}) && m_db.NextRow() == 0)
      visitor.details = ReadAppRow(m_db);
  }
  m_db.Finalize();
  return true;
}

bool VisitorDbHelper::SaveVisitor(const VisitorInfo* visitor) {
  if (m_open != 1 || visitor == nullptr || visitor->id < 0) return false;
  if (!Query(u"SELECT * FROM visitor WHERE id=?"_qs, {visitor->id})) return false;
  const bool exists = m_db.NextRow() == 0;
  m_db.Finalize();
  if (exists) return UpdateVisitor(visitor);
  const VisitorInfo& v = *visitor;
  if (!Run(u"INSERT INTO visitor(id, orgid, type, last_send_time, last_staff_if, last_login_ip, "
           u"\t\t\t\t\t last_login_province, last_login_city, remark, session_state, state, "
           u"reply_state, state_update_time, update_time) \t\t\t\t\t VALUES(?, ?, ?, ?, ?, ?, "
           u"?, ?, ?, ?, ?, ?, ?, ?)"_qs,
           {v.id, v.orgid, v.type, v.last_send_time, v.last_staff_if, v.last_login_ip,
            v.last_login_province, v.last_login_city, v.remark, v.session_state, v.state,
            v.reply_state, v.state_update_time, v.update_time}))
    return false;
  return SaveDetails(v);
}

bool VisitorDbHelper::UpdateVisitor(const VisitorInfo* visitor) {
  if (m_open != 1 || visitor == nullptr || visitor->id < 0) return false;
  const VisitorInfo& v = *visitor;
  if (!Run(u"UPDATE visitor SET orgid=?, type=?, last_send_time=?, last_staff_if=?, "
           u"last_login_ip=?, last_login_province=?,\t\t\t\t\t last_login_city=?, remark=?, "
           u"session_state=?, state=?, reply_state=?, state_update_time=?, update_time=? WHERE "
           u"id=?"_qs,
           {v.orgid, v.type, v.last_send_time, v.last_staff_if, v.last_login_ip,
            v.last_login_province, v.last_login_city, v.remark, v.session_state, v.state,
            v.reply_state, v.state_update_time, v.update_time, v.id}))
    return false;
  return SaveDetails(v);
}

// The details that go with the visitor's type. A visitor row written without the details
// it could carry is still a success: the row is stored, the details arrive later.
bool VisitorDbHelper::SaveDetails(const VisitorInfo& visitor) {
  if (HasWeixinDetails(visitor.type)) {
    const auto* details = std::get_if<VisitorWeixinInfo>(&visitor.details);
    return details == nullptr || SaveWeixinInfo(details);
  }
  if (HasAppDetails(visitor.type)) {
    const auto* details = std::get_if<VisitorAppInfo>(&visitor.details);
    return details == nullptr || SaveAppInfo(details);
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
  return Run(
      u"UPDATE visitor SET state=?, session_state=?, reply_state=?, state_update_time=?, "
      u"last_staff_if=? WHERE id=?"_qs,
      {state, sessionState, replyState, stateUpdateTime, lastStaffIf, id});
}

bool VisitorDbHelper::SaveVisitorState(const VisitorInfo* visitor) {
  if (m_open != 1 || visitor == nullptr || visitor->id < 0) return false;
  return UpdateVisitorState(visitor->id, visitor->state, visitor->session_state,
                            visitor->reply_state, visitor->state_update_time,
                            visitor->last_staff_if);
}

bool VisitorDbHelper::SaveWeixinInfo(const VisitorWeixinInfo* details) {
  if (m_open != 1 || details == nullptr || details->id < 0) return false;
  if (RowExists(u"SELECT * FROM visitor_weixin_info WHERE id=?"_qs, details->id))
    return UpdateWeixinInfo(details);
  return Run(
      u"INSERT INTO visitor_weixin_info(id, avatar_url, name, sex, subscribe_time, "
      u"subscribe_state) \t\t\t\t\t VALUES(?, ?, ?, ?, ? , ?)"_qs,
      {details->id, details->avatar_url, details->name, details->sex, details->subscribe_time,
       details->subscribe_state});
}

bool VisitorDbHelper::UpdateWeixinInfo(const VisitorWeixinInfo* details) {
  if (m_open != 1 || details == nullptr || details->id < 0) return false;
  return Run(
      u"UPDATE visitor_weixin_info SET avatar_url=?, name=?, sex=?, "
      u"subscribe_time=?,subscribe_state=? WHERE id=?"_qs,
      {details->avatar_url, details->name, details->sex, details->subscribe_time,
       details->subscribe_state, details->id});
}

bool VisitorDbHelper::SaveAppInfo(const VisitorAppInfo* details) {
  if (m_open != 1 || details == nullptr || details->id < 0) return false;
  if (RowExists(u"SELECT * FROM visitor_app_info WHERE id=?"_qs, details->id))
    return UpdateAppInfo(details);
  return Run(
      u"INSERT INTO visitor_app_info(id, last_login_longitude, last_login_latitude, "
      u"last_login_address) \t\t\t\t\t VALUES(?, ?, ? ,?)"_qs,
      {details->id, details->last_login_longitude, details->last_login_latitude,
       details->last_login_address});
}

bool VisitorDbHelper::UpdateAppInfo(const VisitorAppInfo* details) {
  if (m_open != 1 || details == nullptr || details->id < 0) return false;
  return Run(
      u"UPDATE visitor_app_info SET last_login_longitude=?, last_login_latitude=?, "
      u"last_login_address=? WHERE id=?"_qs,
      {details->last_login_longitude, details->last_login_latitude, details->last_login_address,
       details->id});
}
