#pragma once
// One entry of the data line between the user's own devices (table dataline).

#include <QString>

#include <cstdint>

#include "ColumnTable.h"

struct DataLineItem {
  std::int32_t id = 0;
  std::int32_t device = 0;
  std::int32_t logtype = 0;  // 0 hidden
  std::int32_t filestate = 0;
  std::int32_t logtime = 0;
  std::int32_t fileid = 0;
  std::int64_t filesize = 0;
  std::int64_t filetransize = 0;
  QString content;
  QString filename;
};

// The fields by column name (ColumnTable.h).
inline constexpr Column<DataLineItem> kDataLineItemColumns[] = {
    {u"id", &DataLineItem::id},
    {u"device", &DataLineItem::device},
    {u"logtype", &DataLineItem::logtype},
    {u"logtime", &DataLineItem::logtime},
    {u"fileid", &DataLineItem::fileid},
    {u"filestate", &DataLineItem::filestate},
    {u"content", &DataLineItem::content},
    {u"filename", &DataLineItem::filename},
    {u"filesize", &DataLineItem::filesize},
    {u"filetransize", &DataLineItem::filetransize},
};
