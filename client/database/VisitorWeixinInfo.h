#pragma once
// The WeChat details of a visitor of type 1 (table visitor_weixin_info).

#include <QString>

#include <cstdint>

struct VisitorWeixinInfo {
  std::int32_t id = 0;
  QString avatar_url;
  QString name;
  std::uint16_t sex = 0;
  std::uint32_t subscribe_time = 0;
  std::uint16_t subscribe_state = 0;
};
