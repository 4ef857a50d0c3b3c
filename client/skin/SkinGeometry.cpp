/*
 * Pure calculations on rectangles, with no state and no drawing. The slice functions pair
 * destination with source rectangles for a painter to draw in order. For sizing, a point becomes a
 * hit code in ResizableHitTest, EdgesOfHitCode turns the code into edges, and ApplyDrag moves
 * those edges. Far edges are computed as x + width, because QRect::right() is one less.
 */
#include "SkinGeometry.h"

#include <algorithm>

std::vector<SlicePiece> ComputeFrameSlices(const QRect& dest, const QRect& src, bool sliced,
                                           int leftEdge, int rightEdge, int centerPiece) {
  const int x = dest.x(), y = dest.y(), w = dest.width(), h = dest.height();
  const int sx = src.x(), sy = src.y(), sw = src.width(), sh = src.height();
  std::vector<SlicePiece> pieces;
  auto add = [&](int dx, int dw, int srcX, int srcW) {
    // Drops slices with no width on either side, as when the edges use up the whole destination;
    // the height is not checked here.
    if (dw > 0 && srcW > 0) pieces.push_back({QRect(dx, y, dw, h), QRect(srcX, sy, srcW, sh)});
  };
  if (w == sw || !sliced) {
    add(x, w, sx, sw);
  } else if (centerPiece == 0) {
    const int L = leftEdge, R = rightEdge;
    add(x, L, sx, L);
    add(x + L, w - L - R, sx + L, sw - L - R);
    add(x + w - R, R, sx + sw - R, R);
  } else {
    const int M = centerPiece;
    // With w = 101 and M = 20, 75 pixels remain: G = 37 and g = 1, so the widths are 3 + 37 + 20 +
    // 38 + 3 = 101. The source width is split the same way into S and s.
    const int G = (w - M - 6) / 2, g = (w - M - 6) % 2;
    const int S = (sw - M - 6) / 2, s = (sw - M - 6) % 2;
    add(x, 3, sx, 3);
    add(x + 3, G, sx + 3, S);
    add(x + 3 + G, M, sx + 3 + S, M);
    add(x + 3 + G + M, G + g, sx + 3 + S + M, S + s);
    add(x + w - 3, 3, sx + sw - 3, 3);
  }
  return pieces;
}

// The lambdas take exclusive right and bottom edges. Corners keep their size and are taken from
// the matching bitmap corner: with W = 200, BW = 60 and R = 12 the right column covers x 188 to
// 199 and reads from x = 48. Nothing is filtered, so pieces of a small area can have negative
// sizes.
std::vector<SlicePiece> ComputeSkinStripPieces(int W, int H, int BW, int BH, int T, int L, int R,
                                               int B) {
  auto piece = [](int l, int t, int r, int b, QRect src) {
    return SlicePiece{QRect(l, t, r - l, b - t), src};
  };
  auto unscaled = [](int l, int t, int r, int b, int sx, int sy) {
    return SlicePiece{QRect(l, t, r - l, b - t), QRect(sx, sy, r - l, b - t)};
  };
  return {
      unscaled(0, 0, L, T, 0, 0),
      piece(L, 0, W - R, T, QRect(L, 0, 2, T)),
      unscaled(W - R, 0, W, T, BW - R, 0),
      piece(0, T, L, H - B, QRect(0, T, L, 20)),
      piece(L, T, W - R, H - B, QRect(L, T, 2, 30)),
      piece(W - R, T, W, H - B, QRect(BW - R, T, R, 20)),
      unscaled(0, H - B, L, H, 0, BH - B),
      piece(L, H - B, W - R, H, QRect(L, BH - B, 2, B)),
      unscaled(W - R, H - B, W, H, BW - R, BH - B),
  };
}

QPoint ComputeBesidePosition(int type, const QRect& reference, int dx, int dy, int w, int h) {
  const int left = reference.x(), top = reference.y();
  const int right = left + reference.width(), bottom = top + reference.height();
  switch (type) {
    case 0:
      return {right + dx, top + dy};
    case 1:
      return {left + dx, bottom + dy};
    case 2:
      // The offset is subtracted on this side, so a positive dx is a gap in either direction: left
      // = 100, dx = 5 and w = 50 give x = 45, and the box ends 5 pixels before the reference.
      return {left - dx - w, top + dy};
    default:
      return {left + dx, top - dy - h};
  }
}

int ResizableHitTest(const QRect& window, const QPoint& pt) {
  const int left = window.x(), top = window.y();
  const int right = left + window.width(), bottom = top + window.height();
  const int x = pt.x(), y = pt.y();
  // Since the edges are tested first, a corner code needs a point beyond the edge strips: in a
  // window at (0, 0), (2, 2) is HTLEFT and (5, 5) is HTTOPLEFT. Points outside the window also
  // count as edges.
  if (x <= left + 3) return HTLEFT;
  if (x >= right - 3) return HTRIGHT;
  if (y <= top + 3) return HTTOP;
  if (y >= bottom - 3) return HTBOTTOM;
  if (x <= left + 10 && y <= top + 10) return HTTOPLEFT;
  if (x >= right - 10 && y <= top + 10) return HTTOPRIGHT;
  if (x <= left + 10 && y >= bottom - 10) return HTBOTTOMLEFT;
  if (x >= right - 10 && y >= bottom - 10) return HTBOTTOMRIGHT;
  return HTCAPTION;
}

Qt::Edges EdgesOfHitCode(int hitCode) {
  switch (hitCode) {
    case HTLEFT:
      return Qt::LeftEdge;
    case HTRIGHT:
      return Qt::RightEdge;
    case HTTOP:
      return Qt::TopEdge;
    case HTTOPLEFT:
      return Qt::TopEdge | Qt::LeftEdge;
    case HTTOPRIGHT:
      return Qt::TopEdge | Qt::RightEdge;
    case HTBOTTOM:
      return Qt::BottomEdge;
    case HTBOTTOMLEFT:
      return Qt::BottomEdge | Qt::LeftEdge;
    case HTBOTTOMRIGHT:
      return Qt::BottomEdge | Qt::RightEdge;
    default:
      return {};
  }
}

QRect ApplyDrag(const QRect& start, Qt::Edges edges, const QPoint& delta, const QSize& minimum) {
  if (!edges) return start.translated(delta);
  int left = start.left(), top = start.top();
  int right = start.x() + start.width(), bottom = start.y() + start.height();
  const int minW = std::max(minimum.width(), 1), minH = std::max(minimum.height(), 1);
  // Each moved edge is limited against the opposite one, so the fixed side stays put at the
  // minimum size. With left = 100, right = 300 and minW = 50, a drag of +190 stops left at 250.
  if (edges & Qt::LeftEdge) left = std::min(left + delta.x(), right - minW);
  if (edges & Qt::RightEdge) right = std::max(right + delta.x(), left + minW);
  if (edges & Qt::TopEdge) top = std::min(top + delta.y(), bottom - minH);
  if (edges & Qt::BottomEdge) bottom = std::max(bottom + delta.y(), top + minH);
  return QRect(left, top, right - left, bottom - top);
}
