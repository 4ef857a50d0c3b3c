/*
 * Turns comma lists of ids into vectors and back, and splits general text. Splitting appends to
 * the caller's container, while joining replaces its output; removing an id goes through a vector
 * and rewrites the text.
 */
#include "TextLists.h"

#include <algorithm>

#include "TextHelpers.h"
#include "WinFormat.h"

void JoinIdList(const std::vector<std::int32_t>& ids, QString& output) {
  output.clear();
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) output += u',';
    output += WinFormat(u"%d", ids[i]);
  }
}

void SplitIdList(std::vector<std::int32_t>& ids, const QString& text) {
  for (QStringView part : QStringView(text).split(u',', Qt::SkipEmptyParts)) {
    ids.push_back(ParseDecimalPrefix(part));
  }
}

void SplitStringList(const QString& text, QStringList& parts) {
  if (text.isEmpty()) return;
  parts += text.split(u',');
}

void RemoveIdFromList(std::int32_t id, QString& list) {
  std::vector<std::int32_t> ids;
  SplitIdList(ids, list);
  const auto found = std::find(ids.begin(), ids.end(), id);
  if (found != ids.end()) ids.erase(found);
  // Rewrites the list even when id is absent, which also normalises it: removing 7 from "7,abc,5,"
  // leaves "0,5".
  JoinIdList(ids, list);
}

void SplitString(const QString& text, const QString& separator, QStringList& parts) {
  // QString's split would cut between characters for an empty separator; here the text stays one
  // part.
  if (separator.isEmpty()) {
    if (!text.isEmpty()) parts.append(text);
    return;
  }
  parts += text.split(separator, Qt::SkipEmptyParts);
}

void SplitStringToInts(const QString& text, const QString& separator,
                       std::vector<std::int32_t>& values) {
  QStringList parts;
  SplitString(text, separator, parts);
  for (const QString& part : parts)
    values.push_back(ParseDecimalPrefix(part));
}

bool SameIdSets(std::vector<std::uint32_t> a, std::vector<std::uint32_t> b) {
  if (a.size() != b.size()) return false;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return a == b;
}
