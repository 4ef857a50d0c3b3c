/*
 * Computes plain rectangles and sizes, with no widgets or stored state. The fixed columns of mode
 * 0 count from the left edge, while the buttons and the list's far edges follow the client size.
 * The size clamp keeps these two groups apart.
 */
#include "contactviews/dialogs/SuperAdminLayout.h"

#include <algorithm>

SuperAdminLayout ComputeSuperAdminLayout(int mode, QSize client) {
  const int w = client.width();
  const int h = client.height();
  SuperAdminLayout layout;
  layout.minimise = QRect(w - 120, 0, 40, 40);
  layout.maximise = QRect(w - 80, 0, 40, 40);
  layout.close = QRect(w - 40, 0, 40, 40);
  layout.title = QRect(20, 15, w - 140, 15);
  switch (mode) {
    case 0:
      layout.hint = QRect(20, 55, w - 60, 15);
      layout.numberLabel = QRect(20, 82, 60, 15);
      layout.nameLabel = QRect(182, 82, 60, 15);
      layout.masterLabel = QRect(403, 82, 60, 15);
      layout.numberBox = QRect(58, 80, 104, 20);
      layout.nameBox = QRect(231, 80, 154, 20);
      layout.masterBox = QRect(440, 80, 150, 20);
      // At the minimum width of 759 this button starts at 599, just right of masterBox, which ends
      // at 590; a client narrower than 750 would make them overlap.
      layout.find = QRect(w - 160, 76, 65, 25);
      layout.reset = QRect(w - 85, 76, 65, 25);
      layout.list = QRect(22, 111, w - 44, h - 150);
      layout.footer = QRect(20, h - 25, 400, 15);
      break;
    case 1:
      layout.list = QRect(22, 55, w - 44, h - 111);
      layout.handOver = QRect(w - 194, h - 42, 90, 27);
      layout.closeButton = QRect(w - 94, h - 42, 74, 27);
      break;
    default:
      layout.list = QRect(22, 55, w - 44, h - 70);
      break;
  }
  return layout;
}

QSize ClampSuperAdminSize(QSize size) {
  return QSize(std::max(size.width(), kSuperAdminMinimumSize.width()),
               std::max(size.height(), kSuperAdminMinimumSize.height()));
}

// Columns without a link never match. The corner-point QRect includes both corners, hence the -1:
// for column 4 and a cell at left 100, x from 111 through 133 hits.
bool IsOnGroupLink(int column, const QRect& cell, QPoint point) {
  int right = 0;
  switch (column) {
    case 4:
      right = 34;
      break;
    case 5:
      right = 45;
      break;
    case 6:
      right = 82;
      break;
    default:
      return false;
  }
  const QRect link(QPoint(cell.left() + 11, cell.top()),
                   QPoint(cell.left() + right - 1, cell.bottom() - 6));
  return link.contains(point);
}
