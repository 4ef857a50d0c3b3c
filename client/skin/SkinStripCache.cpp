#include "SkinStripCache.h"

#include "SkinDraw.h"

void SkinStripCache::Draw(QPainter* dc, const QSize& size, const QImage* bmp, int bw, int bh,
                          int top, int left, int right, int bottom) {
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
  dc->drawImage(0, 0, m_strip);
}
