#pragma once
// A download from the offline-file server waiting to be started: what the data-line notices
// and the public-file list announce. The file-transfer subsystem runs it.

#include <QString>

#include <cstdint>

struct OfflineFileTask {
  std::uint32_t firstId = 0;
  std::uint32_t secondId = 0;
  std::uint32_t fileId = 0;
  std::uint64_t size = 0;
  QString fileName;
  QString localPath;
  std::uint8_t flag = 0;
  bool operator==(const OfflineFileTask&) const = default;
};
