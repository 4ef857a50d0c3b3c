#pragma once
// Where a row dragged in an ordering list (the group order dialogs, the quick-reply order
// window) would land: the row it would follow, or above the first shown row, with the
// insertion line to show and the row to scroll into view. UI thread.

#include <QPoint>

#include "contactviews/trees/OwnerDrawTree.h"

struct OrderDrop {
  enum class Where { Outside, OnDragged, After, AboveFirst };
  Where where = Where::Outside;  // Outside: nothing changes
  HTREEITEM target{};            // the row it would follow (OnDragged: the dragged row)
  QPoint lineStart, lineEnd;     // the insertion line; equal points: none
  HTREEITEM reveal{};            // a row to scroll into view, or none
};

// point: the pointer in the list's viewport coordinates, raised by half a row; previous: the
// target found last (the next row is revealed only when the target changes).
OrderDrop FindOrderDrop(const COwnerDrawTree& tree, const QPoint& point, HTREEITEM dragged,
                        HTREEITEM previous);
