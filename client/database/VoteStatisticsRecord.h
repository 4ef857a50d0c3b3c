#pragma once
// One vote of one contact for one option (table vote_statistics).

#include <cstdint>

struct VoteStatisticsRecord {
  std::int32_t id = 0;
  std::int32_t sid = 0;
  std::int32_t option_id = 0;
  std::int32_t contactid = 0;
  std::int32_t update_time = 0;
};
