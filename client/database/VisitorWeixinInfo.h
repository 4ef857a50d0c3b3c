#pragma once
// The WeChat details of a visitor of type 1 (table visitor_weixin_info).

#include <QString>

#include <cstdint>

#include "ColumnTable.h"

struct VisitorWeixinInfo {
  std::int32_t id = 0;
  QString avatar_url;
  QString name;
  std::uint16_t sex = 0;
  std::uint32_t subscribe_time = 0;
  std::uint16_t subscribe_state = 0;
};

// The fields by column name (ColumnTable.h).
inline constexpr Column<VisitorWeixinInfo> kVisitorWeixinInfoColumns[] = {
    {u"id", &VisitorWeixinInfo::id},
    {u"avatar_url", &VisitorWeixinInfo::avatar_url},
    {u"name", &VisitorWeixinInfo::name},
    {u"sex", &VisitorWeixinInfo::sex},
    {u"subscribe_time", &VisitorWeixinInfo::subscribe_time},
    {u"subscribe_state", &VisitorWeixinInfo::subscribe_state},
};
