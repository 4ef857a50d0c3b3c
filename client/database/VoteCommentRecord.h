#pragma once
// One comment on a vote (table vote_comment).

#include <QString>

#include <cstdint>

#include "ColumnTable.h"

struct VoteCommentRecord {
  std::int32_t id = 0;
  std::int32_t sid = 0;
  std::int32_t commentid = 0;
  std::int32_t contactid = 0;
  std::int32_t update_time = 0;
  QString comment;
};

// The fields by column name (ColumnTable.h).
inline constexpr Column<VoteCommentRecord> kVoteCommentRecordColumns[] = {
    {u"id", &VoteCommentRecord::id},
    {u"sid", &VoteCommentRecord::sid},
    {u"commentid", &VoteCommentRecord::commentid},
    {u"contactid", &VoteCommentRecord::contactid},
    {u"update_time", &VoteCommentRecord::update_time},
    {u"comment", &VoteCommentRecord::comment},
};
