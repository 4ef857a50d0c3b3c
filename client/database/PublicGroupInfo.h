#pragma once
// One public group as the group lists, the group windows and the group answers use it.

#include <QString>

#include <cstdint>

#include "ColumnTable.h"

struct PublicGroupInfo {
  std::uint32_t sid = 0;          // server id; 0 until the server confirmed a local creation
  std::uint32_t orderid = 0;      // position, or the transaction id of the create request
  std::int32_t id = 0;            // local row id
  std::uint32_t master = 0;       // owner's contact id
  std::uint32_t update_time = 0;  // server change time; 0 after a local change
  std::uint16_t is_del = 0;       // 1 in force, 2 dismissed
  std::uint16_t validate_type = 0;
  std::uint16_t reserved = 0;
  QString name;
  QString synopsis;
  QString admin;   // administrator ids, comma-separated
  QString member;  // member ids, comma-separated
};

// The fields by column name (ColumnTable.h).
inline constexpr Column<PublicGroupInfo> kPublicGroupInfoColumns[] = {
    {u"id", &PublicGroupInfo::id},
    {u"sid", &PublicGroupInfo::sid},
    {u"name", &PublicGroupInfo::name},
    {u"master", &PublicGroupInfo::master},
    {u"admin", &PublicGroupInfo::admin},
    {u"member", &PublicGroupInfo::member},
    {u"orderid", &PublicGroupInfo::orderid},
    {u"update_time", &PublicGroupInfo::update_time},
    {u"is_del", &PublicGroupInfo::is_del},
    {u"synopsis", &PublicGroupInfo::synopsis},
    {u"validate_type", &PublicGroupInfo::validate_type},
};
