/*
 * Computes positions and sizes for the drawing editor from the values passed in and keeps no
 * state. Fitting and zooming return a FrameChange whose frame counts only when applied is set,
 * while its zoom flags hold either way; the other functions return plain rectangles or points.
 * Right and bottom edges go through RightEdge and BottomEdge, because QRect's own right() and
 * bottom() are one less.
 */
#include "GraffitiGeometry.h"

#include <algorithm>

#include "HStroke.h"
#include "HStrokePencil.h"

bool EdgeRectHolds(const QRect& r, const QPoint& pt) {
  return pt.x() >= r.x() && pt.x() < RightEdge(r) && pt.y() >= r.y() && pt.y() < BottomEdge(r);
}

FrameChange FitPictureFrame(const QSize& picture, const QRect& canvas) {
  const int fitW = canvas.width() - 8;
  const int fitH = canvas.height() - 8;
  int w = picture.width();
  int h = picture.height();
  if (w > fitW || h > fitH) {
    // The larger ratio governs, so the tighter side just fits: 800 x 600 in a 371 x 250 canvas
    // gives max(800 / 363, 600 / 242), about 2.48, and a width of 322.
    const double ratio = std::max(double(w) / fitW, double(h) / fitH);
    w = static_cast<int>(w / ratio);
    h = static_cast<int>(h / ratio);
  }
  FrameChange fit;
  fit.applied = true;
  fit.frame = QRect(canvas.x() + 4, canvas.y() + 4, w, h);
  fit.zoomIn = w < canvas.width() - 4 && h < canvas.height() - 4;
  fit.zoomOut = true;
  // Half the spare space is added per axis: in kGraffitiCanvas a picture 100 wide moves from x = 6
  // by (367 - 100) / 2 = 133 to 139.
  if (w < canvas.width() - 4) fit.frame.translate((canvas.width() - 4 - w) / 2, 0);
  if (h < canvas.height() - 4) fit.frame.translate(0, (canvas.height() - 4 - h) / 2);
  return fit;
}

FrameChange ZoomInFrame(const QRect& outer, const QRect& canvas) {
  const int w = outer.width();
  const int h = outer.height();
  const int dx = std::min(static_cast<int>(0.2 * w), canvas.width() - w - 6);
  const int dy = std::min(static_cast<int>(0.2 * h), canvas.height() - h - 6);
  // At least one pixel per side is tried even with no room left, so the edge test below is what
  // refuses the step. With room, 100 x 50 becomes 120 x 60.
  const int hx = std::max(1, dx / 2);
  const int hy = std::max(1, dy / 2);
  QRect grown = outer.adjusted(-hx, -hy, hx, hy);
  // The shift keeps the size and may push the right or bottom edge outwards, so it must come
  // before the edge test.
  if (grown.x() < canvas.x() + 4) grown.moveLeft(canvas.x() + 4);
  if (grown.y() < canvas.y() + 4) grown.moveTop(canvas.y() + 4);
  FrameChange change;
  change.zoomOut = true;
  if (RightEdge(grown) <= RightEdge(canvas) - 2 && BottomEdge(grown) <= BottomEdge(canvas) - 2) {
    change.frame = grown;
    change.applied = true;
    change.zoomIn = true;
  } else {
    change.zoomIn = false;
  }
  return change;
}

FrameChange ZoomOutFrame(const QRect& outer, bool zoomInEnabled) {
  // The minimum of 1 keeps small frames shrinking: 7 x 7 becomes 5 x 5 and is applied, while 6 x 6
  // would become 4 x 4 and is not.
  const int hx = std::max(1, static_cast<int>(0.2 * outer.width()) / 2);
  const int hy = std::max(1, static_cast<int>(0.2 * outer.height()) / 2);
  const QRect shrunk = outer.adjusted(hx, hy, -hx, -hy);
  FrameChange change;
  change.zoomIn = zoomInEnabled;
  if (shrunk.width() > 0 && shrunk.height() > 0) change.zoomIn = true;
  if (shrunk.width() >= 5 && shrunk.height() >= 5) {
    change.frame = shrunk;
    change.applied = true;
  } else {
    change.zoomOut = false;
  }
  return change;
}

QRect LimitTrackedFrame(const QRect& tracked, const QRect& previous, const QRect& limit) {
  int left = tracked.x(), top = tracked.y();
  int right = RightEdge(tracked), bottom = BottomEdge(tracked);
  // The opposite edge is rebuilt from the previous size, so sizing past the limit does not squash
  // the frame: with top 80, limit 86 and previous height 100 it runs from 86 to 186.
  if (top < limit.y()) {
    top = limit.y();
    bottom = top + previous.height();
  } else if (bottom > BottomEdge(limit)) {
    bottom = BottomEdge(limit);
    top = bottom - previous.height();
  }
  if (right > RightEdge(limit)) {
    right = RightEdge(limit);
    left = right - previous.width();
  } else if (left < limit.x()) {
    left = limit.x();
    right = left + previous.width();
  }
  return EdgeRect(left, top, right, bottom);
}

QRect KeepFrameAcross(const QRect& frame) {
  constexpr int kLeft = 2, kRight = 371;
  int left = frame.x(), right = RightEdge(frame);
  if (left < kLeft) {
    right = std::min(right + kLeft - left, kRight);
    left = kLeft;
  } else if (right > kRight) {
    left = std::max(left - (right - kRight), kLeft);
    right = kRight;
  }
  return EdgeRect(left, frame.y(), right, BottomEdge(frame));
}

QRect TextBoxRect(const QPoint& p, const QRect& canvas) {
  constexpr int kHeight = 25;
  const int roomRight = RightEdge(canvas) - 1 - p.x();
  const int roomBelow = BottomEdge(canvas) - 1 - p.y();
  const int width = (roomRight <= 30 || roomBelow <= kHeight) ? 30 : 60;
  // In kGraffitiCanvas a press at x = 340 has 32 pixels to its right, so with room below the width
  // stays 60 and the box starts at 312.
  const int x = roomRight < width ? RightEdge(canvas) - 1 - width : p.x();
  const int y = roomBelow <= kHeight ? BottomEdge(canvas) - 1 - kHeight : p.y();
  return QRect(x, y, width, kHeight);
}

QRect TextStrokeRect(const QRect& box, int leftMargin, const QRect& canvas) {
  return EdgeRect(std::max(box.x() + leftMargin, canvas.x()), std::max(box.y(), canvas.y()),
                  std::min(RightEdge(box), RightEdge(canvas)),
                  std::min(BottomEdge(box), BottomEdge(canvas)));
}

QPoint ClampToCanvas(const QPoint& p, const QRect& canvas) {
  return QPoint(std::clamp(p.x(), canvas.x(), RightEdge(canvas)),
                std::clamp(p.y(), canvas.y(), BottomEdge(canvas)));
}

QRect ComputeSaveRect(const QRect& frame, const std::vector<std::unique_ptr<HStroke>>& strokes,
                      const QRect& canvas) {
  // Starting from kNoFrame, left and top stay at -1 because the points taken are above 0, so the
  // saved part reaches from the canvas's top-left corner to the farthest points. Without points
  // the bottom ends above the canvas and the result is empty.
  int left = frame.x(), top = frame.y(), right = RightEdge(frame), bottom = BottomEdge(frame);
  const auto take = [&](const QPoint& p) {
    if (EdgeRectHolds(EdgeRect(left, top, right, bottom), p) || p.x() <= 0 || p.y() <= 0) return;
    left = std::min(left, p.x());
    top = std::min(top, p.y());
    right = std::max(right, p.x());
    bottom = std::max(bottom, p.y());
  };
  for (const auto& stroke : strokes) {
    if (stroke->m_bHidden) continue;
    if (const auto* pencil = dynamic_cast<const HStrokePencil*>(stroke.get())) {
      for (const QPoint& dot : pencil->m_dots)
        if (EdgeRectHolds(canvas, dot)) take(dot);
    } else {
      for (const QPoint& point : stroke->m_points)
        take(point);
    }
  }
  const QRect save =
      EdgeRect(std::max(left - 4, canvas.x()), std::max(top - 4, canvas.y()),
               std::min(right + 4, RightEdge(canvas)), std::min(bottom + 4, BottomEdge(canvas)));
  return save.width() > 0 && save.height() > 0 ? save : QRect();
}
