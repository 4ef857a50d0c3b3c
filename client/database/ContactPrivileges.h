#pragma once
// The signed-in user's rights (table contactpriv).

#include <cstdint>

struct ContactPrivileges {
  std::int32_t id = 0;
  std::int32_t vote = 0;            // 1 may start votes
  std::int32_t affiche_send = 0;    // 1 may send bulletins
  std::int32_t affiche_delete = 0;  // 1 may delete bulletins
  std::int32_t update_time = 0;
};
