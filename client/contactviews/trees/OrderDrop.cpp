/*
 * Sorts a pointer position into three cases: on the dragged row, on another row, or above the
 * list's top edge; otherwise the default result stands. It just reads the tree and leaves drawing
 * and scrolling to the caller.
 */
#include "contactviews/trees/OrderDrop.h"

OrderDrop FindOrderDrop(const COwnerDrawTree& tree, const QPoint& point, HTREEITEM dragged,
                        HTREEITEM previous) {
  OrderDrop drop;
  const HTREEITEM hit = tree.HitTest(point);
  if (hit != HTREEITEM{} && hit == dragged) {
    drop.where = OrderDrop::Where::OnDragged;
    drop.target = hit;
  } else if (hit != HTREEITEM{}) {
    drop.where = OrderDrop::Where::After;
    drop.target = hit;
    QRect row;
    tree.GetItemRect(hit, &row, false);
    // The last row's line goes one pixel higher, inside the list.
    const HTREEITEM next = tree.Items().NextSibling(hit);
    // A row at 40 that is 20 high has its bottom at 59, so the last row's line lies at 58.
    const int y = next == HTREEITEM{} ? row.bottom() - 1 : row.bottom();
    drop.lineStart = QPoint(row.left(), y);
    drop.lineEnd = QPoint(row.right(), y);
    if (hit != previous) drop.reveal = next;
  } else if (point.y() < 0 && point.x() >= 0 && point.x() < tree.viewport()->width()) {
    drop.where = OrderDrop::Where::AboveFirst;
    const HTREEITEM first = tree.GetFirstVisibleItem();
    QRect row;
    if (first != HTREEITEM{} && tree.GetItemRect(first, &row, false)) {
      drop.lineStart = QPoint(row.left(), 0);
      drop.lineEnd = QPoint(row.right(), 0);
      drop.reveal = tree.Items().PrevSibling(first);
    }
  }
  return drop;
}
