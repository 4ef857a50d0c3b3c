#pragma once
// The file log of the main database (filelognew): one row per file or folder sent or
// received, read by the history. type 1 marks a file or folder the user sent, 0 one the user
// received.

#include <QString>

#include <cstdint>

struct FileLogRow {
  std::int32_t sender = 0;
  QString partner;  // the receivers' ids joined with ","
  std::int32_t type = 0;
  std::uint32_t fileId = 0;
  QString fileName;  // the full local path
  std::int64_t fileSize = 0;
  std::int64_t logTime = 0;
};

// The new row's id, 0 when it could not be written.
std::int32_t InsertFileLog(const FileLogRow& row);
