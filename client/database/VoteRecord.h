#pragma once
// One vote of table vote.

#include <QString>

#include <cstdint>

struct VoteRecord {
  std::int32_t id = 0;
  std::int32_t sid = 0;
  std::int32_t contactid = 0;
  std::int32_t type = 0;
  std::int32_t state = 0;       // 1 deleted
  std::int32_t vote_state = 0;  // 1 the user has voted
  std::int32_t closetime = 0;
  std::int32_t starttime = 0;
  std::int32_t update_time = 0;
  QString subject;
  QString partner;  // participant ids, comma-separated
};
