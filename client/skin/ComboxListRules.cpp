/*
 * Pure arithmetic that sizes and places the drop-down list and picks its first selected row.
 */
#include "ComboxListRules.h"

namespace {

constexpr int kMaxListHeight = 124;

}  // namespace

// Three rows of 20 give 64; seven would need 140 and are held at 124.
int DropListHeight(int rows, int rowHeight) {
  if (rows <= 0) return rowHeight + 4;
  return rows * rowHeight < kMaxListHeight ? rows * rowHeight + 4 : kMaxListHeight;
}

// With y 700, height 124, flipHeight 22 and screenBottom 768, 824 is too low, so the top becomes
// 550.
int DropListTop(int y, int height, int flipHeight, int screenBottom) {
  return y + height > screenBottom ? y - height - flipHeight - 4 : y;
}

QRect DropRequestRect(const QRect& combo, bool largeLayout) {
  const int bottom = combo.y() + combo.height();
  if (largeLayout) return QRect(combo.x() - 48, bottom + 2, combo.width() + 50, 0);
  return QRect(combo.x(), bottom, combo.width(), 0);
}

int DropSelection(const QStringList& rows, const QString& text, int curSel) {
  if (rows.isEmpty()) return -1;
  const int exact = static_cast<int>(rows.indexOf(text));
  if (exact >= 0) return exact;
  return curSel >= 0 && curSel < rows.size() ? curSel : 0;
}
