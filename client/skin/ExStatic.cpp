/*
 * Paints a bitmap with a caption over it and keeps a hover flag from mouse events. The setters
 * store their value and queue a repaint, and paintEvent draws afresh from the stored members.
 * Enter, move and leave events go through SetHover, which repaints when the flag changes.
 */
#include "ExStatic.h"

#include <QMouseEvent>
#include <QPainter>

CExStatic::CExStatic(QWidget* parent) : CWnd(parent) {
  // Without tracking, Qt sends move events only while a button is held.
  setMouseTracking(true);
}

void CExStatic::SetBitmap(const QImage& bitmap) {
  m_bitmap = bitmap;
  update();
}

void CExStatic::SetWindowText(const QString& text) {
  m_strText = text;
  update();
}

void CExStatic::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!m_bitmap.isNull()) {
    if (m_bitmap.size() == size()) {
      painter.drawImage(0, 0, m_bitmap);
    } else {
      // The picture fills the whole rectangle without keeping its proportions.
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.drawImage(rect(), m_bitmap);
    }
  }
  const QString caption = m_strText.left(kMaxCaption);
  if (caption.isEmpty()) return;
  painter.setFont(font());
  const int flags = Qt::AlignCenter | Qt::TextSingleLine;
  if (isEnabled()) {
    painter.setPen(QColor(60, 77, 129));
    painter.drawText(rect(), flags, caption);
    return;
  }
  // The disabled look: a light copy one pixel down and right under a shadow-grey copy.
  painter.setPen(Qt::white);
  painter.drawText(rect().translated(1, 1), flags, caption);
  painter.setPen(QColor(160, 160, 160));
  painter.drawText(rect(), flags, caption);
}

void CExStatic::SetHover(bool hover) {
  // Moves arrive in a stream, so an unchanged state returns before it queues a repaint.
  if (m_bHover == hover) return;
  m_bHover = hover;
  update();
}

void CExStatic::mouseMoveEvent(QMouseEvent* event) {
  SetHover(true);
  CWnd::mouseMoveEvent(event);
}

void CExStatic::enterEvent(QEnterEvent* event) {
  SetHover(true);
  CWnd::enterEvent(event);
}

void CExStatic::leaveEvent(QEvent* event) {
  SetHover(false);
  CWnd::leaveEvent(event);
}

void CExStatic::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange) update();
  CWnd::changeEvent(event);
}
