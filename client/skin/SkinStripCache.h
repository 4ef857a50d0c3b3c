#pragma once
// A window's nine-grid skin strip (DrawSkinStrip) kept as one picture of the window's size, so
// that a paint copies it instead of scaling the skin picture's nine pieces again. The picture
// is drawn again when the window's size, the skin picture or its pixels change; every call
// on one cache gives the same grid sizes. UI thread.

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSize>

class SkinStripCache {
 public:
  // Draws the strip of bmp (bw x bh, edges top, left, right and bottom) over (0, 0) to size,
  // exactly as DrawSkinStrip draws it on an opaque window, except inside covered, which the
  // caller covers with opaque pixels of its own. A null bmp draws nothing.
  void Draw(QPainter* dc, const QSize& size, const QImage* bmp, int bw, int bh, int top,
            int left, int right, int bottom, const QRect& covered = QRect());
  // How many times the strip was drawn from the skin picture.
  int Renders() const { return m_renders; }

 private:
  QImage m_strip;
  const QImage* m_source = nullptr;
  qint64 m_sourceKey = 0;
  int m_renders = 0;
};
