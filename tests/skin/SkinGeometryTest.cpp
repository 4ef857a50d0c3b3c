/*
 * Feeds fixed rectangles and points to the functions that cut skin pictures into pieces, place one
 * rectangle beside another, classify a mouse position and apply a drag, and compares the results
 * with literal pixel values. The tests open no window and share no state, so their order does not
 * matter. Hit codes link two of them: EdgesOfHitCode turns codes of the kind ResizableHitTest
 * returns into the edges that ApplyDrag moves.
 */
#include <gtest/gtest.h>

#include "SkinDraw.h"
#include "SkinGeometry.h"

namespace {

struct SliceCase {
  const char* name;
  QRect dest, src;
  // False scales the whole source to the destination and leaves the three widths unused. True
  // still gives a single piece when source and destination are equally wide.
  bool sliced;
  // A centre of 0 gives three pieces. Otherwise the centre piece keeps its width and the stretches
  // beside it absorb the rest: for 81 pixels around a centre of 40, the left one gets (81 - 40) /
  // 2 - 3 = 17 and the right one the odd pixel, 18.
  int left, right, centre;
  std::vector<SlicePiece> expected;
};

TEST(SkinGeometry, FrameSlices) {
  // One row a case: destination, source, sliced, left, right and centre widths, then the
  // expected (destination, source) pieces.
  // clang-format off
  const std::vector<SliceCase> cases = {
      {"same width: only the height scales",
       QRect(5, 5, 20, 40), QRect(20, 0, 20, 10), true, 3, 3, 0,
       {{QRect(5, 5, 20, 40), QRect(20, 0, 20, 10)}}},
      {"not sliced: scaled whole",
       QRect(0, 0, 60, 10), QRect(0, 0, 20, 10), false, 3, 3, 0,
       {{QRect(0, 0, 60, 10), QRect(0, 0, 20, 10)}}},
      {"three slices with 3-pixel edges",
       QRect(10, 2, 60, 24), QRect(20, 0, 20, 24), true, 3, 3, 0,
       {{QRect(10, 2, 3, 24), QRect(20, 0, 3, 24)},
        {QRect(13, 2, 54, 24), QRect(23, 0, 14, 24)},
        {QRect(67, 2, 3, 24), QRect(37, 0, 3, 24)}}},
      {"three slices with other edges",
       QRect(0, 0, 50, 8), QRect(0, 0, 20, 8), true, 5, 2, 0,
       {{QRect(0, 0, 5, 8), QRect(0, 0, 5, 8)},
        {QRect(5, 0, 43, 8), QRect(5, 0, 13, 8)},
        {QRect(48, 0, 2, 8), QRect(18, 0, 2, 8)}}},
      // w 81, M 40: G = 17 r 1; sw 80: S = 17 r 0.
      {"five slices around a centre piece",
       QRect(0, 0, 81, 36), QRect(80, 0, 80, 36), true, 3, 3, 40,
       {{QRect(0, 0, 3, 36), QRect(80, 0, 3, 36)},
        {QRect(3, 0, 17, 36), QRect(83, 0, 17, 36)},
        {QRect(20, 0, 40, 36), QRect(100, 0, 40, 36)},
        {QRect(60, 0, 18, 36), QRect(140, 0, 17, 36)},
        {QRect(78, 0, 3, 36), QRect(157, 0, 3, 36)}}},
      {"a destination narrower than the edges keeps only the edges",
       QRect(0, 0, 5, 10), QRect(0, 0, 20, 10), true, 3, 3, 0,
       {{QRect(0, 0, 3, 10), QRect(0, 0, 3, 10)},
        {QRect(2, 0, 3, 10), QRect(17, 0, 3, 10)}}},
  };
  // clang-format on
  for (const SliceCase& c : cases) {
    // The vectors compare in order, left to right. In the 5-pixel destination the right edge
    // starts at 5 - 3 = 2, so it shares column 2 with the left edge.
    EXPECT_EQ(ComputeFrameSlices(c.dest, c.src, c.sliced, c.left, c.right, c.centre), c.expected)
        << c.name;
  }
}

TEST(SkinGeometry, SkinStripNineGrid) {
  // The message box frame: 490 x 310, top 55, left 160, right 10, bottom 50, on 360 x 200.
  const std::vector<SlicePiece> pieces =
      ComputeSkinStripPieces(360, 200, 490, 310, 55, 160, 10, 50);
  // Row by row. Corners keep their size, read from x 490 - 10 = 480 on the right and y 310 - 50 =
  // 260 at the bottom. The middle, 360 - 160 - 10 = 190 by 200 - 55 - 50 = 95, is stretched from a
  // sample 2 columns wide and 30 rows high.
  const std::vector<SlicePiece> expected = {
      {QRect(0, 0, 160, 55), QRect(0, 0, 160, 55)},
      {QRect(160, 0, 190, 55), QRect(160, 0, 2, 55)},
      {QRect(350, 0, 10, 55), QRect(480, 0, 10, 55)},
      {QRect(0, 55, 160, 95), QRect(0, 55, 160, 20)},
      {QRect(160, 55, 190, 95), QRect(160, 55, 2, 30)},
      {QRect(350, 55, 10, 95), QRect(480, 55, 10, 20)},
      {QRect(0, 150, 160, 50), QRect(0, 260, 160, 50)},
      {QRect(160, 150, 190, 50), QRect(160, 260, 2, 50)},
      {QRect(350, 150, 10, 50), QRect(480, 260, 10, 50)},
  };
  EXPECT_EQ(pieces, expected);
}

TEST(SkinGeometry, BesidePosition) {
  const QRect reference(10, 20, 30, 40);  // right 40, bottom 60
  struct Case {
    int type, dx, dy;
    QPoint expected;
  };
  // Types 2 and 3 also subtract the placed size, 8 x 7: 10 - 5 - 8 = -3 and 20 - 2 - 7 = 11. The
  // negative position is kept, not clamped to 0.
  for (const Case& c : {Case{0, 5, 2, QPoint(45, 22)}, Case{1, 5, 2, QPoint(15, 62)},
                        Case{2, 5, 2, QPoint(-3, 22)}, Case{3, 5, 2, QPoint(15, 11)}}) {
    EXPECT_EQ(ComputeBesidePosition(c.type, reference, c.dx, c.dy, 8, 7), c.expected)
        << "type " << c.type;
  }
}

TEST(SkinGeometry, ResizableHitTable) {
  const QRect window(100, 200, 400, 300);  // right 500, bottom 500
  struct Case {
    QPoint pt;
    int expected;
    const char* name;
  };
  // The edge band is 4 pixels deep (100 to 103 on the left) and wins over the corner. A corner
  // still answers 10 pixels in from both sides, but not at 11.
  const std::vector<Case> cases = {
      {{102, 202}, HTLEFT, "2 px from the left and the top is the left edge, not the corner"},
      {{103, 350}, HTLEFT, "left edge"},
      {{104, 350}, HTCAPTION, "inside the left edge"},
      {{497, 350}, HTRIGHT, "right edge"},
      {{300, 203}, HTTOP, "top edge"},
      {{300, 497}, HTBOTTOM, "bottom edge"},
      {{110, 210}, HTTOPLEFT, "top-left corner"},
      {{490, 210}, HTTOPRIGHT, "top-right corner"},
      {{110, 490}, HTBOTTOMLEFT, "bottom-left corner"},
      {{490, 490}, HTBOTTOMRIGHT, "bottom-right corner"},
      {{111, 210}, HTCAPTION, "just outside the corner"},
      {{300, 350}, HTCAPTION, "free area"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ResizableHitTest(window, c.pt), c.expected) << c.name;
}

TEST(SkinGeometry, DragMovesOrSizes) {
  const QRect start(100, 100, 200, 150);
  EXPECT_EQ(ApplyDrag(start, {}, QPoint(10, -5), QSize()), QRect(110, 95, 200, 150));
  EXPECT_EQ(ApplyDrag(start, EdgesOfHitCode(HTBOTTOMRIGHT), QPoint(10, 20), QSize()),
            QRect(100, 100, 210, 170));
  // Dragging the left edge keeps the right one at 300, so the width shrinks by what x gains.
  EXPECT_EQ(ApplyDrag(start, EdgesOfHitCode(HTLEFT), QPoint(30, 0), QSize()),
            QRect(130, 100, 170, 150));
  // Never below the minimum size.
  EXPECT_EQ(ApplyDrag(start, EdgesOfHitCode(HTTOPLEFT), QPoint(500, 500), QSize(50, 40)),
            QRect(250, 210, 50, 40));
  // A caption hit has no edges, which is the empty set that makes ApplyDrag move the rectangle.
  EXPECT_FALSE(EdgesOfHitCode(HTCAPTION));
}

TEST(SkinGeometry, RoundRegions) {
  const QRegion whole = RoundRegion(20, 100, 80, true);
  EXPECT_FALSE(whole.contains(QPoint(0, 0)));
  EXPECT_FALSE(whole.contains(QPoint(0, 79)));
  EXPECT_TRUE(whole.contains(QPoint(50, 40)));
  // The 20 spans the whole corner, so the curve has already met the top edge at x = 10.
  EXPECT_TRUE(whole.contains(QPoint(10, 0)));
  // Only the top corners are rounded.
  const QRegion top = RoundRegion(20, 100, 80, false);
  EXPECT_FALSE(top.contains(QPoint(0, 0)));
  EXPECT_TRUE(top.contains(QPoint(0, 79)));
  EXPECT_TRUE(top.contains(QPoint(100, 79)));
}

}  // namespace
