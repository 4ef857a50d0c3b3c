#pragma once
// The drawing editor's geometry as pure functions: fitting a picture into the drawing area,
// zooming the picture frame, keeping a dragged frame inside its limit, placing the text box,
// and the rectangle that is saved or sent.
//
// Rectangles are edge rectangles as the window keeps them: x() and y() are the left and top
// edges, and the right and bottom edges are x() + width() and y() + height() (exclusive); a
// rectangle with no width holds no point.

#include <QPoint>
#include <QRect>
#include <QSize>

#include <memory>
#include <vector>

class HStroke;

// The rectangle with these four edges.
constexpr QRect EdgeRect(int left, int top, int right, int bottom) {
  return QRect(left, top, right - left, bottom - top);
}
constexpr int RightEdge(const QRect& r) {
  return r.x() + r.width();
}
constexpr int BottomEdge(const QRect& r) {
  return r.y() + r.height();
}
// Whether the point lies in the rectangle (left and top inclusive, right and bottom exclusive).
bool EdgeRectHolds(const QRect& r, const QPoint& pt);

// The drawing area in the editor's client coordinates, and the limit of the picture frame
// (the area shrunk by 4).
inline constexpr QRect kGraffitiCanvas = EdgeRect(2, 82, 373, 332);
inline constexpr QRect kGraffitiFrameLimit = EdgeRect(6, 86, 369, 328);
// The frame while no picture is placed.
inline constexpr QRect kNoFrame = EdgeRect(-1, -1, -1, -1);

struct FrameChange {
  QRect frame;
  bool applied = false;  // the frame changed
  bool zoomIn = true;    // the zoom buttons' enabled states afterwards
  bool zoomOut = true;
};

// The frame of a w x h picture: shrunk (never grown), keeping its proportions, to fit the area
// less 8, 4 pixels inside the area's top-left corner and centred in the area less 4. Zoom in
// stays enabled only when the frame is smaller than the area less 4 both ways.
FrameChange FitPictureFrame(const QSize& picture, const QRect& canvas);
// One zoom step from the tracker's outer rectangle (the frame grown by its 4-pixel handles):
// 20 % of its size spread over both sides, limited to the room left in the area, kept 4
// pixels inside the area's left and top. Not applied (and zoom in disabled) when the result
// would pass the area's right or bottom edge less 2.
FrameChange ZoomInFrame(const QRect& outer, const QRect& canvas);
// The reverse step: applied when the result is at least 5 x 5, else zoom out is disabled;
// zoom in is enabled again by any result that is not empty.
FrameChange ZoomOutFrame(const QRect& outer, bool zoomInEnabled);
// A frame that the mouse dragged or sized: where it passed the limit's top or bottom (then
// right or left) it goes back to its previous height (width) with that edge on the limit.
QRect LimitTrackedFrame(const QRect& tracked, const QRect& previous, const QRect& limit);
// The frame kept horizontally between x = 2 and x = 371 while painting.
QRect KeepFrameAcross(const QRect& frame);

// The text box for a press at p: 25 high, 60 wide (30 when little room remains to the right
// or below), moved left and up to stay inside the area less one pixel.
QRect TextBoxRect(const QPoint& p, const QRect& canvas);
// The rectangle a committed text stroke spans for a box r (its left text margin added), cut
// to the area.
QRect TextStrokeRect(const QRect& box, int leftMargin, const QRect& canvas);
// The point moved onto the area's nearest edge when outside.
QPoint ClampToCanvas(const QPoint& p, const QRect& canvas);

// The rectangle that is saved or sent: the frame, grown to every point of the visible strokes
// that lies outside it with both coordinates above 0 (a pencil's dots inside the area), then
// by 4 on each side and cut to the area; an empty rectangle when nothing remains.
QRect ComputeSaveRect(const QRect& frame, const std::vector<std::unique_ptr<HStroke>>& strokes,
                      const QRect& canvas);
