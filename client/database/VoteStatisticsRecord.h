#pragma once
// One vote of one contact for one option (table vote_statistics).

#include <cstdint>

#include "ColumnTable.h"

struct VoteStatisticsRecord {
  std::int32_t id = 0;
  std::int32_t sid = 0;
  std::int32_t option_id = 0;
  std::int32_t contactid = 0;
  std::int32_t update_time = 0;
};

// The fields by column name (ColumnTable.h).
inline constexpr Column<VoteStatisticsRecord> kVoteStatisticsRecordColumns[] = {
    {u"id", &VoteStatisticsRecord::id},
    {u"sid", &VoteStatisticsRecord::sid},
    {u"option_id", &VoteStatisticsRecord::option_id},
    {u"contactid", &VoteStatisticsRecord::contactid},
    {u"update_time", &VoteStatisticsRecord::update_time},
};
