#include "EntryRowLayout.h"

#include <algorithm>

namespace {

constexpr int kIconLeft = 10;
constexpr int kIconSize = 20;
constexpr int kNameLeft = 40;
constexpr int kRightMargin = 10;
constexpr int kTimeToCount = 8;
constexpr int kNameToTime = 12;

}  // namespace

EntryRowLayout LayOutEntryRow(const QRect& row, const QFontMetrics& metrics, const QString& name,
                              const QString& time, std::int32_t count) {
  EntryRowLayout layout;
  const int left = row.left();
  const int right = row.right() + 1;
  layout.icon =
      QRect(left + kIconLeft, row.top() + (row.height() - kIconSize) / 2, kIconSize, kIconSize);
  layout.countText = QStringLiteral("(%1)").arg(count);
  const int countWidth = std::max(metrics.horizontalAdvance(QStringLiteral("(99)")),
                                  metrics.horizontalAdvance(layout.countText));
  layout.count = QRect(right - kRightMargin - countWidth, row.top(), countWidth, row.height());
  const int timeWidth = metrics.horizontalAdvance(time);
  layout.time =
      QRect(layout.count.left() - kTimeToCount - timeWidth, row.top(), timeWidth, row.height());
  const int nameLeft = left + kNameLeft;
  const int nameWidth = std::max(0, layout.time.left() - kNameToTime - nameLeft);
  layout.name = QRect(nameLeft, row.top(), nameWidth, row.height());
  layout.nameCut = metrics.horizontalAdvance(name) > nameWidth;
  layout.nameText = layout.nameCut ? metrics.elidedText(name, Qt::ElideRight, nameWidth) : name;
  return layout;
}
