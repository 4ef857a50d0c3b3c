/*
 * Paints skin pictures through a QPainter and shapes, repaints and sizes widgets. The tile and
 * stretch helpers work out a source rectangle and end in Blit, which overwrites pixels;
 * DrawImagePart and blended slices draw with the painter's own composition mode. DrawSkinStrip
 * gets its pieces from the geometry code and hands them to DrawSlicePieces. No state is kept
 * between calls.
 */
#include "SkinDraw.h"

#include <QPainterPath>
#include <QScreen>

#include "Colorref.h"

namespace {

// Source mode replaces the destination pixels, alpha included. The old mode is put back because
// the caller goes on using the same painter, possibly for blended drawing.
void Blit(QPainter* dc, const QRect& dest, const QImage& image, const QRect& src) {
  if (dest.isEmpty() || src.isEmpty()) return;
  const QPainter::CompositionMode previous = dc->compositionMode();
  dc->setCompositionMode(QPainter::CompositionMode_Source);
  dc->drawImage(dest, image, src);
  dc->setCompositionMode(previous);
}

}  // namespace

void DrawImageListTile(const QRect& dest, const QImage* bmp, int sx, int sy, QPainter* dc) {
  if (!bmp || !dc) return;
  Blit(dc, dest, *bmp, QRect(sx, sy, dest.width(), dest.height()));
}

void DrawBitmapTile(const QRect& dest, const QImage* bmp, QPainter* dc) {
  DrawImageListTile(dest, bmp, 0, 0, dc);
}

void StretchBitmapPart(const QRect& dest, const QImage* bmp, int sx, int sy, int sw, int sh,
                       QPainter* dc) {
  if (!bmp || !dc) return;
  Blit(dc, dest, *bmp, QRect(sx, sy, sw, sh));
}

void StretchImageListTile(const QRect& dest, const QImage* bmp, QPainter* dc) {
  StretchBitmapPart(dest, bmp, 0, 0, 20, 20, dc);
}

void DrawImagePart(const QRect& dest, QPainter* dc, const QImage* image, int sx) {
  if (!image || !dc || dest.isEmpty()) return;
  dc->drawImage(dest, *image, QRect(sx, 0, dest.width(), dest.height()));
}

void DrawSlicePieces(QPainter* dc, const QImage& image, const std::vector<SlicePiece>& pieces,
                     bool blend) {
  if (!dc || image.isNull()) return;
  for (const SlicePiece& piece : pieces) {
    if (blend) {
      if (!piece.dest.isEmpty() && !piece.src.isEmpty())
        dc->drawImage(piece.dest, image, piece.src);
    } else {
      Blit(dc, piece.dest, image, piece.src);
    }
  }
}

void DrawSkinStrip(const QWidget* window, QPainter* dc, const QImage* bmp, int BW, int BH, int T,
                   int L, int R, int B) {
  if (!window || !dc || !bmp) return;
  // In a window narrower than L + R or lower than T + B the middle pieces get negative sizes; Blit
  // skips them as empty.
  DrawSlicePieces(dc, *bmp,
                  ComputeSkinStripPieces(window->width(), window->height(), BW, BH, T, L, R, B),
                  false);
}

// The dialog must be an ancestor of the child, as mapTo requires; neither pointer is checked here,
// so callers test them first.
QRect ChildRectInDialog(const QWidget* dialog, const QWidget* child) {
  return QRect(child->mapTo(dialog, QPoint(0, 0)), child->size());
}

void DrawWindowBorder(const QWidget* dialog, const QWidget* child, QPainter* dc,
                      const QMargins& margins, COLORREF border, COLORREF fill) {
  if (!dialog || !child || !dc) return;
  const QRect outer = ChildRectInDialog(dialog, child).marginsAdded(margins);
  dc->fillRect(outer, ColorFromRef(border));
  // The order matters: the second fill covers all but the outer pixel ring. A 100 x 20 child with
  // margins of 2 gives a 104 x 24 border fill and a 102 x 22 inner fill.
  dc->fillRect(outer.marginsRemoved(QMargins(1, 1, 1, 1)), ColorFromRef(fill));
}

void InvalidateAroundWindow(QWidget* dialog, const QWidget* child, const QMargins& margins) {
  if (!dialog || !child) return;
  dialog->update(ChildRectInDialog(dialog, child).marginsAdded(margins));
}

QRegion RoundRegion(int corner, int w, int h, bool whole) {
  const qreal radius = corner / 2.0;
  QPainterPath path;
  if (whole) {
    path.addRoundedRect(QRectF(0, 0, w + 1, h + 1), radius, radius);
    return QRegion(path.toFillPolygon().toPolygon());
  }
  path.addRoundedRect(QRectF(0, 0, w + 1, h + 1 - 20), radius, radius);
  // For h = 60 the rounded part covers rows 0 to 40 and the rectangle rows 31 to 60. The ten
  // shared rows hide the lower rounding as long as the radius is at most 10.
  return QRegion(path.toFillPolygon().toPolygon()).united(QRect(0, h - 29, w + 1, 30));
}

void SetRoundRegion(int corner, QWidget* window, bool whole) {
  if (!window || corner == 0) return;
  window->setMask(RoundRegion(corner, window->width(), window->height(), whole));
  window->update();
}

void FitToWorkArea(QWidget* window) {
  if (!window) return;
  QScreen* screen = window->screen();
  if (!screen) return;
  window->setGeometry(screen->availableGeometry());
}

void MaximizeToWorkArea(QWidget* window) {
  if (!window) return;
  // Updates stay off so that the size set by showMaximized is not painted before FitToWorkArea
  // replaces it.
  window->setUpdatesEnabled(false);
  window->showMaximized();
  FitToWorkArea(window);
  window->setUpdatesEnabled(true);
  window->update();
}
