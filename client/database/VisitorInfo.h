#pragma once
// One visitor of the organisation's customer service (table visitor) with its details.

#include <QString>

#include <cstdint>
#include <variant>

#include "VisitorAppInfo.h"
#include "VisitorWeixinInfo.h"

#include "ColumnTable.h"

struct VisitorInfo {
  std::int32_t id = 0;
  std::uint32_t orgid = 0;
  std::uint32_t update_time = 0;
  std::uint32_t last_send_time = 0;  // seconds since 1970
  std::uint32_t last_staff_if = 0;   // the staff member who served last
  std::uint16_t type = 0;            // 1 WeChat, 3 and 4 app; other types have no details
  QString remark;
  std::uint32_t last_login_ip = 0;
  QString last_login_province;
  QString last_login_city;
  std::uint32_t state = 0;
  std::uint32_t state_update_time = 0;
  std::uint32_t reply_state = 0;
  std::uint32_t session_state = 0;
  // WeChat details for type 1, app details for types 3 and 4, or none.
  std::variant<std::monostate, VisitorWeixinInfo, VisitorAppInfo> details;
};

// The fields by column name (ColumnTable.h).
inline constexpr Column<VisitorInfo> kVisitorInfoColumns[] = {
    {u"id", &VisitorInfo::id},
    {u"orgid", &VisitorInfo::orgid},
    {u"type", &VisitorInfo::type},
    {u"last_send_time", &VisitorInfo::last_send_time},
    {u"last_staff_if", &VisitorInfo::last_staff_if},
    {u"last_login_ip", &VisitorInfo::last_login_ip},
    {u"last_login_province", &VisitorInfo::last_login_province},
    {u"last_login_city", &VisitorInfo::last_login_city},
    {u"remark", &VisitorInfo::remark},
    {u"session_state", &VisitorInfo::session_state},
    {u"state", &VisitorInfo::state},
    {u"reply_state", &VisitorInfo::reply_state},
    {u"state_update_time", &VisitorInfo::state_update_time},
    {u"update_time", &VisitorInfo::update_time},
};
