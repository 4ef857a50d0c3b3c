#pragma once
// One of the organisation's public files (table public_file).

#include <QString>

#include <cstdint>

struct QuickReplyGroupRecord {
  std::int32_t id = 0;
  std::int32_t type = 0;
  std::int32_t sort = 0;
  std::int32_t state = 0;  // 1 deleted
  std::int32_t fileid = 0;
  std::int32_t filesize = 0;
  std::int32_t update_time = 0;
  QString filename;
};
