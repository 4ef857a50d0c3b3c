#pragma once
// Geometry rules of the skinned windows, free of any drawing: image slicing, the nine-grid
// of a skin strip, placement beside a reference and the non-client hit test of resizable
// windows. Rectangles follow the Windows convention where noted: right = x + width.

#include <QPoint>
#include <QRect>

#include <vector>

// One piece of a sliced drawing: the source rectangle is drawn scaled into the destination.
struct SlicePiece {
  QRect dest;
  QRect src;
  bool operator==(const SlicePiece&) const = default;
};

// How an image frame src is drawn into dest:
// - the same width: one piece (only the height may change);
// - not sliced: one piece, scaled whole;
// - centerPiece 0: three slices, fixed left and right edges, the middle stretched;
// - else five slices: 3-pixel edges, a fixed centre piece of that width between two
//   stretched parts (the right one takes the odd pixel).
// Pieces without width are left out.
std::vector<SlicePiece> ComputeFrameSlices(const QRect& dest, const QRect& src, bool sliced,
                                           int leftEdge, int rightEdge, int centerPiece);

// The nine pieces of a skin bitmap (BW x BH) over a W x H client area, with fixed top
// height T, left width L, right width R and bottom height B. The edges are stretched from
// 2-pixel (top, middle and bottom bands) or 20-pixel (sides) source strips, the centre from
// a 2 x 30 block.
std::vector<SlicePiece> ComputeSkinStripPieces(int W, int H, int BW, int BH, int T, int L, int R,
                                               int B);

// Top-left corner of a w x h box beside a reference rectangle (right = x + width,
// bottom = y + height): type 0 right of it, 1 below, 2 left of it, 3 above.
QPoint ComputeBesidePosition(int type, const QRect& reference, int dx, int dy, int w, int h);

// Non-client hit codes.
constexpr int HTCLIENT = 1;
constexpr int HTCAPTION = 2;
constexpr int HTLEFT = 10;
constexpr int HTRIGHT = 11;
constexpr int HTTOP = 12;
constexpr int HTTOPLEFT = 13;
constexpr int HTTOPRIGHT = 14;
constexpr int HTBOTTOM = 15;
constexpr int HTBOTTOMLEFT = 16;
constexpr int HTBOTTOMRIGHT = 17;

// The hit code of a point over the free area of a resizable window (window rectangle in
// screen coordinates): 3-pixel edges first, then 10-pixel corners, else the caption.
int ResizableHitTest(const QRect& window, const QPoint& pt);
// The window edges a sizing hit code (10 to 17) moves; none for the other codes.
Qt::Edges EdgesOfHitCode(int hitCode);
// The geometry after dragging by delta: without edges the window moves, otherwise the
// named edges follow, and the size never goes below minimum.
QRect ApplyDrag(const QRect& start, Qt::Edges edges, const QPoint& delta, const QSize& minimum);
