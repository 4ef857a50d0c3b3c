#pragma once
// One vote of table vote.

#include <QString>

#include <cstdint>

#include "ColumnTable.h"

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

// The fields by column name (ColumnTable.h).
inline constexpr Column<VoteRecord> kVoteRecordColumns[] = {
    {u"id", &VoteRecord::id},
    {u"sid", &VoteRecord::sid},
    {u"contactid", &VoteRecord::contactid},
    {u"partner", &VoteRecord::partner},
    {u"subject", &VoteRecord::subject},
    {u"type", &VoteRecord::type},
    {u"state", &VoteRecord::state},
    {u"vote_state", &VoteRecord::vote_state},
    {u"closetime", &VoteRecord::closetime},
    {u"starttime", &VoteRecord::starttime},
    {u"update_time", &VoteRecord::update_time},
};
