#pragma once
// Id lists of the group panes as values: the ids of a comma-separated text and the text of
// ids (TextLists.h does the work).

#include <QString>

#include <cstdint>
#include <vector>

#include "TextLists.h"

inline std::vector<std::int32_t> SplitIds(const QString& list) {
  std::vector<std::int32_t> ids;
  SplitIdList(ids, list);
  return ids;
}

inline QString JoinIds(const std::vector<std::int32_t>& ids) {
  QString text;
  JoinIdList(ids, text);
  return text;
}
