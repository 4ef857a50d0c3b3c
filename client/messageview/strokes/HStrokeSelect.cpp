/*
 * Overwrites the stroke's own colour and pen style on each draw, then leaves the drawing to the
 * rectangle.
 */
#include "HStrokeSelect.h"

void HStrokeSelect::Draw(QPainter* dc) {
  m_crColor = RGB(255, 0, 0);
  m_nPenStyle = kPenDash;
  HStrokeRect::Draw(dc);
}
