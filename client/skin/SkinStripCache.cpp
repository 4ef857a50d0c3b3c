#include "SkinStripCache.h"

#include "SkinDraw.h"

void SkinStripCache::Draw(QPainter* dc, const QSize& size, const QImage* bmp, int bw, int bh,
                          int top, int left, int right, int bottom, const QRect& covered) {
  if (!dc || !bmp || size.isEmpty()) return;
  if (m_strip.size() != size || m_source != bmp || m_sourceKey != bmp->cacheKey()) {
    // An opaque window's buffer starts black, and the pieces are copied, not blended.
    m_strip = QImage(size, QImage::Format_RGB32);
    m_strip.fill(Qt::black);
    QPainter painter(&m_strip);
    DrawSlicePieces(&painter, *bmp,
                    ComputeSkinStripPieces(size.width(), size.height(), bw, bh, top, left, right,
                                           bottom),
                    false);
    m_source = bmp;
    m_sourceKey = bmp->cacheKey();
    ++m_renders;
  }
  const QRect whole(QPoint(0, 0), size);
  const QRect hole = covered & whole;
  if (hole.isEmpty()) {
    dc->drawImage(0, 0, m_strip);
    return;
  }
  // The bands above and below the hole, and the parts left and right of it.
  const QRect parts[] = {
      QRect(QPoint(0, 0), QPoint(whole.right(), hole.top() - 1)),
      QRect(QPoint(0, hole.bottom() + 1), whole.bottomRight()),
      QRect(QPoint(0, hole.top()), QPoint(hole.left() - 1, hole.bottom())),
      QRect(QPoint(hole.right() + 1, hole.top()), QPoint(whole.right(), hole.bottom())),
  };
  for (const QRect& part : parts)
    if (!part.isEmpty()) dc->drawImage(part.topLeft(), m_strip, part);
}
