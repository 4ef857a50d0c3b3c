/*
 * Shifts and clamps x only: 5 gives 8, -10 gives 0.
 */
#include "contactviews/panes/PaneMenuPlace.h"

#include <algorithm>

QPoint PaneMenuPlace(const QPoint& cursor) {
  return {std::max(cursor.x() + 3, 0), cursor.y()};
}
