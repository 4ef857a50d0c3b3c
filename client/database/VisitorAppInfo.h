#pragma once
// The app details of a visitor of type 3 or 4 (table visitor_app_info).

#include <QString>

#include <cstdint>

#include "ColumnTable.h"

struct VisitorAppInfo {
  std::int32_t id = 0;
  std::uint32_t phone_type = 0;  // 1 for visitor type 3, 2 for type 4
  double last_login_longitude = 0.0;
  double last_login_latitude = 0.0;
  QString last_login_address;
};

// The fields by column name (ColumnTable.h).
inline constexpr Column<VisitorAppInfo> kVisitorAppInfoColumns[] = {
    {u"id", &VisitorAppInfo::id},
    {u"phone_type", &VisitorAppInfo::phone_type},
    {u"last_login_longitude", &VisitorAppInfo::last_login_longitude},
    {u"last_login_latitude", &VisitorAppInfo::last_login_latitude},
    {u"last_login_address", &VisitorAppInfo::last_login_address},
};
