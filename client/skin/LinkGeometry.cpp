/*
 * Computes a link's new rectangle from its text size, frame and style bits, moving only the origin
 * to keep the chosen edge or centre.
 */
#include "LinkGeometry.h"

QRect FitLinkToText(const QRect& current, const QSize& textExtent, const QMargins& frame,
                    unsigned style) {
  const int width = textExtent.width() + frame.left() + frame.right();
  const int height = textExtent.height() + frame.top() + frame.bottom();
  int left = current.left();
  // SS_CENTER wins when both bits are set. At left 10, shrinking from 100 to 40 wide gives 10 + 60
  // / 2 = 40; with SS_RIGHT it gives 70.
  if (style & SS_CENTER) {
    left = current.left() + (current.width() - width) / 2;
  } else if (style & SS_RIGHT) {
    left = current.left() + current.width() - width;
  }
  int top = current.top();
  if (style & SS_CENTERIMAGE) top = current.top() + (current.height() - height) / 2;
  return QRect(left, top, width, height);
}
