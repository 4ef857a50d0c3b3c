/*
 * Draws text clipped to the rectangle of its two points, and tracks it with an xor raster
 * operation.
 */
#include "HStrokeText.h"

#include <QFont>
#include <QPainter>

void HStrokeText::Track(QPainter* dc, const QPoint& pt) {
  TrackWith(dc, pt, QPainter::RasterOp_SourceXorDestination);
}

void HStrokeText::Draw(QPainter* dc) {
  if (!dc || m_points.size() < 2) return;
  const QPoint& a = m_points[0];
  const QPoint& b = m_points[1];
  const QRect layout(a.x(), a.y(), b.x() - a.x(), b.y() - a.y());
  // Points stored right to left or bottom to top give a negative size, so such a text draws
  // nothing.
  if (layout.width() <= 0 || layout.height() <= 0) return;
  QFont font(QStringLiteral("宋体"));
  // Qt accepts only pixel sizes above zero, hence the floor of 1.
  font.setPixelSize(std::max(1, m_nFontHeight));
  font.setWeight(QFont::Normal);
  dc->save();
  dc->setClipRect(layout, Qt::IntersectClip);
  dc->setFont(font);
  dc->setPen(ColorFromRef(m_crColor));
  QString text = m_strText;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  dc->drawText(layout, Qt::AlignLeft | Qt::AlignTop, text);
  dc->restore();
}
