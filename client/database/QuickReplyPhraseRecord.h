#pragma once
// One quick reply (tables private_reply and public_reply).

#include <QString>

#include <cstdint>

struct QuickReplyPhraseRecord {
  std::int32_t id = 0;
  std::int32_t sort = 0;
  std::int32_t state = 0;  // 1 deleted
  std::int32_t sid = 0;    // server id; 0 until confirmed
  std::int32_t update_time = 0;
  QString content;
};
