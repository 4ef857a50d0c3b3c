/*
 * Pure arithmetic on a row's rectangle plus one search in a list of items; nothing is kept between
 * calls.
 */
#include "TreeRowRules.h"

#include <algorithm>

QRect DeleteGlyphHitZone(const QRect& row) {
  const int right = row.x() + row.width();
  const int bottom = row.y() + row.height();
  // Both corners belong to the rectangle, so the zone is 12 pixels wide; a row 28 high at y 0
  // gives y 10 to 17.
  return QRect(QPoint(right - 19, row.y() + 10), QPoint(right - 8, bottom - 11));
}

QRect DeleteGlyphRect(const QRect& row, int textTop) {
  return QRect(row.x() + row.width() - 18, textTop + 11, 9, 7);
}

int GlyphRowTextRight(const QRect& row) {
  return row.x() + row.width() - 22;
}

HTREEITEM StepHotItem(const std::vector<HTREEITEM>& items, HTREEITEM hot, bool forward) {
  if (items.empty()) return HTREEITEM{};
  const auto found = std::find(items.begin(), items.end(), hot);
  if (hot == HTREEITEM{} || found == items.end()) return forward ? items.front() : items.back();
  if (forward) return std::next(found) == items.end() ? hot : *std::next(found);
  return found == items.begin() ? hot : *std::prev(found);
}
