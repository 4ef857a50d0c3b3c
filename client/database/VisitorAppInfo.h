#pragma once
// The app details of a visitor of type 3 or 4 (table visitor_app_info).

#include <QString>

#include <cstdint>

struct VisitorAppInfo {
  std::int32_t id = 0;
  std::uint32_t phone_type = 0;  // 1 for visitor type 3, 2 for type 4
  double last_login_longitude = 0.0;
  double last_login_latitude = 0.0;
  QString last_login_address;
};
