#include "PaneCounters.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

// Dark enough to read at 4.5:1 on the pane's light paper.
const QColor kGrey(102, 102, 102);
const QColor kRed(255, 0, 0);

}  // namespace

QRect DrawPaneCounters(QPainter& dc, int width, const PaneCounterState& state) {
  const QRect row(QPoint(10, 205), QPoint(width - 11, 221));
  const int flags = Qt::TextSingleLine | Qt::AlignVCenter;
  if (state.currentTab == 1 && state.organisationView == 1 && state.friendCount) {
    dc.setPen(kGrey);
    dc.drawText(row, flags | Qt::AlignRight,
                QStringLiteral("共%1个联系人").arg(*state.friendCount));
  }
  if (state.currentTab != 5 || !state.waitingVisitors) return {};
  const QFontMetrics metrics(dc.font());
  const QString lead = QStringLiteral("等待接入");
  const QString number = QString::number(*state.waitingVisitors);
  const int a = metrics.horizontalAdvance(lead);
  const int b = metrics.horizontalAdvance(lead + number + QStringLiteral("人"));
  dc.setPen(kGrey);
  dc.drawText(QRect(QPoint(width - b - 10, 205), row.bottomRight()), flags | Qt::AlignLeft, lead);
  dc.setPen(kRed);
  dc.drawText(QRect(QPoint(width - b + a - 10, 205), row.bottomRight()), flags | Qt::AlignLeft,
              number);
  dc.setPen(kGrey);
  dc.drawText(row, flags | Qt::AlignRight, QStringLiteral("人"));
  return QRect(QPoint(width - b - 60, 205), row.bottomRight());
}
