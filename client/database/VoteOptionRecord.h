#pragma once
// One option of a vote (table vote_option).

#include <QString>

#include <cstdint>

#include "ColumnTable.h"

struct VoteOptionRecord {
  std::int32_t id = 0;
  std::int32_t sid = 0;
  std::int32_t option_id = 0;
  QString option_name;
};

// The fields by column name (ColumnTable.h).
inline constexpr Column<VoteOptionRecord> kVoteOptionRecordColumns[] = {
    {u"id", &VoteOptionRecord::id},
    {u"sid", &VoteOptionRecord::sid},
    {u"option_id", &VoteOptionRecord::option_id},
    {u"option_name", &VoteOptionRecord::option_name},
};
