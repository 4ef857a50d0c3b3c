#pragma once
// One quick reply (tables private_reply and public_reply).

#include <QString>

#include <cstdint>

#include "ColumnTable.h"

struct QuickReplyPhraseRecord {
  std::int32_t id = 0;
  std::int32_t sort = 0;
  std::int32_t state = 0;  // 1 deleted
  std::int32_t sid = 0;    // server id; 0 until confirmed
  std::int32_t update_time = 0;
  QString content;
};

// The fields by column name (ColumnTable.h).
inline constexpr Column<QuickReplyPhraseRecord> kQuickReplyPhraseRecordColumns[] = {
    {u"id", &QuickReplyPhraseRecord::id},
    {u"sid", &QuickReplyPhraseRecord::sid},
    {u"content", &QuickReplyPhraseRecord::content},
    {u"sort", &QuickReplyPhraseRecord::sort},
    {u"state", &QuickReplyPhraseRecord::state},
    {u"update_time", &QuickReplyPhraseRecord::update_time},
};
