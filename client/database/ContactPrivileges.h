#pragma once
// The signed-in user's rights (table contactpriv).

#include <cstdint>

#include "ColumnTable.h"

struct ContactPrivileges {
  std::int32_t id = 0;
  std::int32_t vote = 0;            // 1 may start votes
  std::int32_t affiche_send = 0;    // 1 may send bulletins
  std::int32_t affiche_delete = 0;  // 1 may delete bulletins
  std::int32_t update_time = 0;
};

// The fields by column name (ColumnTable.h).
inline constexpr Column<ContactPrivileges> kContactPrivilegesColumns[] = {
    {u"id", &ContactPrivileges::id},
    {u"vote", &ContactPrivileges::vote},
    {u"affiche_send", &ContactPrivileges::affiche_send},
    {u"affiche_delete", &ContactPrivileges::affiche_delete},
    {u"update_time", &ContactPrivileges::update_time},
};
