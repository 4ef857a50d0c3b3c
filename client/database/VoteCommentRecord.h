#pragma once
// One comment on a vote (table vote_comment).

#include <QString>

#include <cstdint>

struct VoteCommentRecord {
  std::int32_t id = 0;
  std::int32_t sid = 0;
  std::int32_t commentid = 0;
  std::int32_t contactid = 0;
  std::int32_t update_time = 0;
  QString comment;
};
