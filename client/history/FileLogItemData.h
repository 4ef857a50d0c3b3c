#pragma once
// The item of a file row in the message manager's list, shown by its received-file card
// (CShowFileControl): the message manager fills it from the file-transfer row it selects.

#include <QImage>
#include <QString>

#include <cstdint>

struct FileLogItemData {
  std::int32_t fileId = 0;
  QImage icon;         // the file type's icon (none: the card draws a generic one)
  QString fileName;    // without its folder
  std::int64_t fileSize = 0;
  std::int64_t shownSize = 0;  // the size the card shows
  std::int64_t reserved = 0;
  QString fullPath;
  std::int32_t last = 0;
};
