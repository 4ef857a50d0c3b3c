#pragma once
// The per-member results of one file sent to several people (table file_resultlog).

#include <cstdint>
#include <utility>
#include <vector>

struct FileResultRecord {
  std::int32_t multilogatt_id = 0;
  std::int32_t filelognew_id = 0;
  // (member id, received flag): a non-zero flag means the member received the file.
  std::vector<std::pair<std::int32_t, std::int32_t>> members;
};
