/*
 * Places a row's parts from both ends inward: the icon and the start of the name are fixed from
 * the left edge, the count and then the time are measured back from the right edge. Whether the
 * time fits is settled before the name's width, because the name's right end depends on it.
 */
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
  // QRect::right() is left + width - 1, so one is added to get the edge just past the row.
  const int right = row.right() + 1;
  layout.icon =
      QRect(left + kIconLeft, row.top() + (row.height() - kIconSize) / 2, kIconSize, kIconSize);
  layout.countText = QStringLiteral("(%1)").arg(count);
  const int countWidth = std::max(metrics.horizontalAdvance(QStringLiteral("(99)")),
                                  metrics.horizontalAdvance(layout.countText));
  layout.count = QRect(right - kRightMargin - countWidth, row.top(), countWidth, row.height());
  const int nameLeft = left + kNameLeft;
  const int timeWidth = metrics.horizontalAdvance(time);
  const int timeLeft = layout.count.left() - kTimeToCount - timeWidth;
  // The name keeps the room of four characters (all of it when shorter); where the time would
  // take that room the time is left out and the name has its place too.
  const int nameMinimum = std::min(metrics.horizontalAdvance(name),
                                   metrics.horizontalAdvance(QStringLiteral("名名名名")));
  // With left 0, right 240, a count 24 wide and a time 36 wide, timeLeft is 240 - 10 - 24 - 8 - 36
  // = 162; the room 162 - 12 - 40 = 110 covers a minimum of 48, so the time is shown.
  layout.timeShown = timeLeft - kNameToTime - nameLeft >= nameMinimum;
  layout.time = layout.timeShown
                    ? QRect(timeLeft, row.top(), timeWidth, row.height())
                    : QRect(layout.count.left() - kTimeToCount, row.top(), 0, row.height());
  const int nameRight = layout.timeShown ? timeLeft - kNameToTime : layout.time.left();
  // In a very narrow row nameRight can lie left of nameLeft; the width then stays at 0.
  const int nameWidth = std::max(0, nameRight - nameLeft);
  layout.name = QRect(nameLeft, row.top(), nameWidth, row.height());
  layout.nameCut = metrics.horizontalAdvance(name) > nameWidth;
  layout.nameText = layout.nameCut ? metrics.elidedText(name, Qt::ElideRight, nameWidth) : name;
  return layout;
}
