#pragma once
// One of the organisation's public files (table public_file).

#include <QString>

#include <cstdint>

#include "ColumnTable.h"

struct QuickReplyGroupRecord {
  std::int32_t id = 0;
  std::int32_t type = 0;
  std::int32_t sort = 0;
  std::int32_t state = 0;  // 1 deleted
  std::int32_t fileid = 0;
  std::int32_t filesize = 0;
  std::int32_t update_time = 0;
  QString filename;
  // Where the file is kept in the user folder (PublicFileLocalPath); not a column.
  QString localPath;
  // The local path is a folder (the quick-reply lists' reader looks once); not a column.
  bool isFolder = false;
};

// The fields by column name (ColumnTable.h).
inline constexpr Column<QuickReplyGroupRecord> kQuickReplyGroupRecordColumns[] = {
    {u"id", &QuickReplyGroupRecord::id},
    {u"fileid", &QuickReplyGroupRecord::fileid},
    {u"type", &QuickReplyGroupRecord::type},
    {u"filename", &QuickReplyGroupRecord::filename},
    {u"filesize", &QuickReplyGroupRecord::filesize},
    {u"sort", &QuickReplyGroupRecord::sort},
    {u"state", &QuickReplyGroupRecord::state},
    {u"update_time", &QuickReplyGroupRecord::update_time},
};
