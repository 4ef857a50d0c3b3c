#pragma once
// One option of a vote (table vote_option).

#include <QString>

#include <cstdint>

struct VoteOptionRecord {
  std::int32_t id = 0;
  std::int32_t sid = 0;
  std::int32_t option_id = 0;
  QString option_name;
};
