/*
 * Paints a two-frame skin bar and its percentage at a place given in the owner's coordinates.
 * SetImage takes the frame size that Draw later cuts by, so it comes first. Draw lays the full
 * track, then the done frame over it, then the figure. Changing a field repaints nothing until
 * Invalidate is called.
 */
#include "ProgressBar.h"

#include "Colorref.h"
#include "ProgressFigure.h"
#include "SharedFonts.h"
#include "SkinDraw.h"

// A size already set is kept, so a second image of another size is stretched to the first one's.
// Null drops the image and leaves the sizes alone.
void CProgressBar::SetImage(const QImage* image) {
  m_pImage = image;
  m_nFrameCount = 2;
  if (!image) return;
  m_nFrameWidth = image->width() / 2;
  m_nFrameHeight = image->height();
  if (m_nWidth == 0) m_nWidth = m_nFrameWidth;
  if (m_nHeight == 0) m_nHeight = m_nFrameHeight;
}

// With edges 7 and 7, a bar 9 wide gives head 5 and tail 4, copied without horizontal scaling. At
// exactly 14 the two edges meet and there is no middle.
std::vector<SlicePiece> CProgressBar::ThreeSlices(const QRect& dest, const QRect& src, int left,
                                                  int right) {
  const int w = dest.width();
  if (w > left + right) return ComputeFrameSlices(dest, src, true, left, right, 0);
  std::vector<SlicePiece> pieces;
  // Edges as wide as the bar allows: the first half from the start, the rest from the end.
  const int head = w == left + right ? left : (w + 1) / 2;
  const int tail = w - head;
  if (head > 0) {
    pieces.push_back({QRect(dest.x(), dest.y(), head, dest.height()),
                      QRect(src.x(), src.y(), head, src.height())});
  }
  if (tail > 0) {
    pieces.push_back({QRect(dest.x() + head, dest.y(), tail, dest.height()),
                      QRect(src.x() + src.width() - tail, src.y(), tail, src.height())});
  }
  return pieces;
}

void CProgressBar::DrawFrame(QPainter* dc, int frame, int width) {
  if (width <= 0) return;
  const QRect dest(m_nX, m_nY, width, m_nHeight);
  const QRect src(frame * m_nFrameWidth, 0, m_nFrameWidth, m_nFrameHeight);
  DrawSlicePieces(dc, *m_pImage, ThreeSlices(dest, src, m_nLeftEdge, m_nRightEdge), true);
}

void CProgressBar::Draw(QPainter* dc) {
  if (!dc || m_bHidden || !m_bVisible) return;
  int done = 0;
  QColor fill;
  if (m_pImage && !m_pImage->isNull()) {
    DrawFrame(dc, 0, m_nWidth);
    done = static_cast<int>(m_nPercent * m_nWidth / 100.0);
    DrawFrame(dc, 1, done);
    // The middle pixel of the second frame stands for the fill colour when the figure's colour is
    // chosen. Without an image done stays 0, so this colour goes unused.
    fill = m_pImage->pixelColor(m_nFrameWidth + m_nFrameWidth / 2, m_nFrameHeight / 2);
  }
  if (!m_bFontMade) {
    m_font = MakeSkinFont(12, 400, false, QStringLiteral("宋体"));
    m_bFontMade = true;
  }
  dc->save();
  dc->setFont(m_font);
  DrawProgressFigure(dc, QRect(m_nX, m_nY + 1, m_nWidth, m_nHeight - 1), Qt::AlignCenter,
                     QStringLiteral("%1%").arg(m_nPercent), QRect(m_nX, m_nY, done, m_nHeight),
                     fill, ColorFromRef(m_clrText));
  dc->restore();
}

void CProgressBar::Invalidate() const {
  if (m_pOwner) m_pOwner->update(QRect(m_nX, m_nY, m_nWidth, m_nHeight));
}
