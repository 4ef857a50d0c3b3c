#pragma once
// Which public groups a list reads: the shown groups (is_del 1), optionally narrowed by the
// parts a search fills in, or every group with a server id.

#include <QString>

#include <cstdint>
#include <vector>

struct PublicGroupFilter {
  bool all = false;      // every group with a server id, dismissed ones included
  QString nameContains;  // "name like %text%"
  QString sidContains;   // "sid like %text%"
  std::vector<std::uint32_t> masterIn;
  std::vector<std::uint32_t> sidIn;
};
