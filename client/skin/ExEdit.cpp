/*
 * Turns the edit's enter and leave events into repaints of a band in an ancestor widget, found by
 * climbing m_nParentLevel parents.
 */
#include "ExEdit.h"

CExEdit::CExEdit(QWidget* parent) : QLineEdit(parent) {}

QWidget* CExEdit::HoverAncestor() const {
  QWidget* ancestor = parentWidget();
  for (int level = 1; ancestor && level < m_nParentLevel; ++level)
    ancestor = ancestor->parentWidget();
  // With a level below 1 the loop does not run and ancestor is still the parent, so the level is
  // tested here.
  return m_nParentLevel >= 1 ? ancestor : nullptr;
}

QRect CExEdit::HoverBand() const {
  const QWidget* ancestor = HoverAncestor();
  if (!ancestor) return {};
  const QRect own(mapTo(ancestor, QPoint(0, 0)), size());
  return own.adjusted(-5, -m_nExtraTop, 5, m_nExtraBottom);
}

void CExEdit::RepaintBand() {
  if (QWidget* ancestor = HoverAncestor()) ancestor->update(HoverBand());
}

void CExEdit::enterEvent(QEnterEvent* event) {
  QLineEdit::enterEvent(event);
  m_bTracking = true;
  m_bHoverNotice = true;
  RepaintBand();
  // update() just queues the paint, so the ancestor already finds m_bHover true when it paints.
  m_bHover = true;
}

void CExEdit::leaveEvent(QEvent* event) {
  QLineEdit::leaveEvent(event);
  m_bHover = m_bTracking = m_bHoverNotice = false;
  RepaintBand();
}
