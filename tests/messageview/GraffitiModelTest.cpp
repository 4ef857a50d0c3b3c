// The drawing editor without its window: tools and their settings, undo and redo, the frame's
// fitting, zoom and limits, the text box's place and the saved rectangle.

#include <gtest/gtest.h>

#include "GraffitiGeometry.h"
#include "GraffitiStrokes.h"
#include "GraffitiTools.h"
#include "HStrokeLine.h"
#include "HStrokePencil.h"
#include "HStrokeText.h"
#include "MyRectTracker.h"

// Fixed input goes into the editor's model classes and geometry functions, and the exact results
// are compared. Clicks on numbered buttons set the state of CGraffitiTools, which hands out new
// strokes carrying the current tool's settings; CGraffitiStrokes holds finished strokes and marks
// undone ones hidden; the geometry functions take and return rectangles in canvas coordinates. In
// the tool and stroke tables every row starts from a fresh object, so rows can be reordered or
// added freely. The settings test and the tracker test are single sequences instead, where each
// step relies on the state left by the one before.
TEST(GraffitiTools, ToolButtonsChooseTheirTool) {
  const struct {
    int element, tool;
    bool move;
  } cases[] = {{36, 0, true},  {37, 7, false}, {38, 1, false},
               {39, 4, false}, {40, 3, false}, {41, 5, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.element);
    CGraffitiTools tools;
    tools.Click(c.element);
    EXPECT_EQ(tools.Tool(), c.tool);
    EXPECT_EQ(tools.MoveTool(), c.move);
    EXPECT_EQ(tools.ToolElement(), c.element);
    const std::unique_ptr<HStroke> stroke = tools.CreateStroke();
    if (c.tool == 0) {
      EXPECT_EQ(stroke, nullptr);
      EXPECT_EQ(tools.SwatchElement(), 0);  // nothing highlighted under the move tool
      EXPECT_EQ(tools.WidthElement(), 0);
    } else {
      // ASSERT ends the test here on a null stroke, because the lines below dereference it.
      ASSERT_NE(stroke, nullptr);
      EXPECT_EQ(stroke->m_nType, c.tool);  // the stroke class of the tool's number
      EXPECT_EQ(stroke->m_crColor, RGB(255, 0, 0));
      EXPECT_EQ(stroke->m_nPenWidth, 3);
      EXPECT_EQ(stroke->m_nFontHeight, 20);
      // Swatch buttons count from 11 and width buttons from 31, so a new tool starts at swatch
      // index 13 (red) and width index 2, which is 3 pixels.
      EXPECT_EQ(tools.SwatchElement(), 11 + 13);
      EXPECT_EQ(tools.WidthElement(), 31 + 2);
    }
  }
}

// A swatch click changes the colour and leaves the width, and a width click does the reverse. The
// width is the button number less 30. Under the text tool (41) it also sets the font height, 11 +
// 3 * width: button 34 gives width 4 and height 23. Under tool 37 the height stays at 20 whatever
// the width.
TEST(GraffitiTools, ColoursAndWidthsBelongToTheCurrentTool) {
  const struct {
    int tool;        // tool button
    int click;       // swatch or width button
    COLORREF color;  // the tool's settings afterwards
    int width, font;
  } cases[] = {
      {37, 11, RGB(255, 255, 255), 3, 20}, {37, 21, RGB(0, 0, 0), 3, 20},
      {37, 30, RGB(155, 58, 157), 3, 20},  {37, 31, RGB(255, 0, 0), 1, 20},
      {37, 35, RGB(255, 0, 0), 5, 20},     {41, 31, RGB(255, 0, 0), 1, 14},
      {41, 32, RGB(255, 0, 0), 2, 17},     {41, 33, RGB(255, 0, 0), 3, 20},
      {41, 34, RGB(255, 0, 0), 4, 23},     {41, 35, RGB(255, 0, 0), 5, 26},
      {41, 27, RGB(34, 177, 76), 3, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tool << " then " << c.click);
    CGraffitiTools tools;
    tools.Click(c.tool);
    // The tool has to be clicked first, since a swatch or width click applies to whichever tool is
    // current at that moment.
    tools.Click(c.click);
    const std::unique_ptr<HStroke> stroke = tools.CreateStroke();
    EXPECT_EQ(stroke->m_crColor, c.color);
    EXPECT_EQ(stroke->m_nPenWidth, c.width);
    EXPECT_EQ(stroke->m_nFontHeight, c.font);
    // Buttons up to 30 are swatches and those from 31 are widths, so each row checks the highlight
    // of the group it clicked.
    if (c.click <= 30) {
      EXPECT_EQ(tools.SwatchElement(), c.click);
    }
    if (c.click >= 31) {
      EXPECT_EQ(tools.WidthElement(), c.click);
    }
  }
}

// Settings are kept per tool: switching away and back must restore them, and one tool's colour
// must not leak into another.
TEST(GraffitiTools, SettingsStayWithTheirToolAndTheMoveToolChangesNone) {
  CGraffitiTools tools;
  tools.Click(37);
  tools.Click(25);  // pen: swatch 14
  tools.Click(36);  // move tool
  // Under the move tool both a swatch and a width click are ignored. If they reached the pen or
  // the text tool, the checks below would see another colour or width 5.
  tools.Click(12);
  tools.Click(35);
  EXPECT_EQ(tools.SwatchElement(), 0);
  tools.Click(41);  // text keeps its defaults
  EXPECT_EQ(tools.CreateStroke()->m_crColor, RGB(255, 0, 0));
  EXPECT_EQ(tools.CreateStroke()->m_nPenWidth, 3);
  tools.Click(37);  // the pen kept its colour
  EXPECT_EQ(tools.CreateStroke()->m_crColor, RGB(255, 127, 39));
  EXPECT_EQ(tools.CreateStroke()->m_nPenWidth, 3);
  EXPECT_EQ(tools.SwatchElement(), 25);
}

namespace {

// Both ends have y equal to n and the first point's x is n as well, so a stroke can be recognised
// later by its first coordinate alone.
std::unique_ptr<HStroke> Line(int n) {
  auto line = std::make_unique<HStrokeLine>();
  line->AddPoint(n, n);
  line->AddPoint(n + 10, n);
  return line;
}

// The strokes' x coordinates and hidden marks, as "1 2 (3)".
std::string Describe(const CGraffitiStrokes& strokes) {
  std::string out;
  for (const auto& s : strokes.Strokes()) {
    if (!out.empty()) out += ' ';
    // Reads the first point without a check, so it suits strokes that keep at least one entry in
    // m_points, as those from Line do.
    const std::string n = std::to_string(s->m_points[0].x());
    out += s->m_bHidden ? "(" + n + ")" : n;
  }
  return out;
}

}  // namespace

// Undo hides the last visible stroke and redo shows the first hidden one, so hidden strokes always
// form the tail of the list. CanUndo means a visible stroke remains, CanRedo that a hidden one
// does. Undo with nothing visible changes nothing, as the row with four u steps shows.
TEST(GraffitiStrokes, UndoAndRedoTable) {
  // Steps: a adds a started stroke, u undo, r redo, d a started stroke that was discarded.
  const struct {
    const char* steps;
    const char* strokes;
    bool canUndo, canRedo;
  } cases[] = {
      {"", "", false, false},
      {"aaa", "1 2 3", true, false},
      {"aaau", "1 2 (3)", true, true},
      {"aaauua", "1 4", true, false},  // the new stroke drops the undone ones for good
      {"aaauuu", "(1) (2) (3)", false, true},
      {"aaauuuu", "(1) (2) (3)", false, true},
      {"aaauur", "1 2 (3)", true, true},
      {"aaauurr", "1 2 3", true, false},
      {"aaaud", "1 2 (3)", true, true},  // a discarded shape drops nothing yet
      {"aaauda", "1 2 5", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    CGraffitiStrokes strokes;
    // Strokes are numbered in the order they are started, so the text from Describe tells exactly
    // which ones survived.
    int next = 1;
    for (const char* step = c.steps; *step; ++step) {
      switch (*step) {
        case 'a':
          strokes.BeginStroke();
          strokes.Add(Line(next++));
          break;
        case 'd':
          // Starting a stroke without adding it leaves the undone ones available for redo. The
          // number is still used up, which is why "aaauda" ends in 5: stroke 4 was discarded, and
          // adding 5 removed the hidden 3.
          strokes.BeginStroke();
          ++next;
          break;
        case 'u':
          strokes.Undo();
          break;
        case 'r':
          strokes.Redo();
          break;
      }
    }
    EXPECT_EQ(Describe(strokes), c.strokes);
    EXPECT_EQ(strokes.CanUndo(), c.canUndo);
    EXPECT_EQ(strokes.CanRedo(), c.canRedo);
    // Copies covers hidden strokes too, so its size matches the full list and not just the visible
    // part.
    EXPECT_EQ(strokes.Copies().size(), strokes.Strokes().size());
  }
}

// A picture larger than 363 x 242, the canvas less 8 each way, is scaled down with its proportions
// kept; a smaller one is not enlarged. For 1000 x 2420 the height decides: 242 / 2420 is a tenth,
// giving 100 x 242.
TEST(GraffitiGeometry, FittingTable) {
  const QRect canvas = kGraffitiCanvas;  // 371 x 250 at (2, 82)
  const struct {
    QSize picture;
    QRect frame;
    bool zoomIn;
  } cases[] = {
      {{100, 50}, QRect(2 + 4 + 133, 82 + 4 + 98, 100, 50), true},  // own size, centred
      {{726, 242}, QRect(6 + 2, 86 + 1 + 0, 363, 121), true},       // twice too wide
      {{363, 242}, QRect(8, 88, 363, 242), true},                   // exactly the area less 8
      {{1000, 2420}, QRect(139, 88, 100, 242), true},               // too tall
      {{726, 20}, QRect(8, 86 + 118, 363, 10), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height());
    const FrameChange fit = FitPictureFrame(c.picture, canvas);
    // The row supplies the size; the position is checked by the centring formula below. Width 100
    // gives x = 6 + 267 / 2 = 139, with integer division rounding down.
    EXPECT_EQ(fit.frame.size(), c.frame.size());
    EXPECT_EQ(fit.zoomIn, c.zoomIn);
    EXPECT_TRUE(fit.zoomOut);
    // Centred in the area less 4.
    EXPECT_EQ(fit.frame.x(), 6 + (367 - fit.frame.width()) / 2);
    EXPECT_EQ(fit.frame.y(), 86 + (246 - fit.frame.height()) / 2);
    EXPECT_GE(fit.frame.x(), canvas.x() + 4);
    // The largest fit, 363 x 242 at (8, 88), ends at 371 and 330, exactly 2 short of the canvas
    // edges 373 and 332.
    EXPECT_LE(RightEdge(fit.frame), RightEdge(canvas) - 2);
    EXPECT_LE(BottomEdge(fit.frame), BottomEdge(canvas) - 2);
  }
}

// Each side moves by a tenth of the frame's size, at least one pixel when zooming out. A frame of
// 100 x 100 thus becomes 120 x 120 or 80 x 80. Growth past the left or top is shifted to 6 or 86
// with the new size kept: left edge 2 would go to -8, so the frame becomes 6 to 126. A 6 x 6 frame
// would shrink to 4 x 4, below the minimum, and is refused.
TEST(GraffitiGeometry, ZoomTable) {
  const QRect canvas = kGraffitiCanvas;
  const struct {
    const char* name;
    QRect outer;
    bool in;  // zoom in, else out
    bool applied;
    QRect frame;
    bool zoomIn, zoomOut;
  } cases[] = {
      {"in: 20 % over both sides", EdgeRect(100, 150, 200, 250), true, true,
       EdgeRect(90, 140, 210, 260), true, true},
      {"in near the left edge: 4 inside it", EdgeRect(2, 150, 102, 250), true, true,
       EdgeRect(6, 140, 126, 260), true, true},
      {"in near the top edge", EdgeRect(100, 82, 200, 182), true, true, EdgeRect(90, 86, 210, 206),
       true, true},
      {"in past the right edge: refused", EdgeRect(250, 150, 370, 250), true, false, QRect(), false,
       true},
      {"in limited by the room left", EdgeRect(4, 84, 365, 300), true, true,
       EdgeRect(6, 86, 371, 330), true, true},
      {"out", EdgeRect(100, 150, 200, 250), false, true, EdgeRect(110, 160, 190, 240), true, true},
      {"out of a tiny frame: one pixel a side", EdgeRect(100, 100, 108, 108), false, true,
       EdgeRect(101, 101, 107, 107), true, true},
      {"out below 5 x 5: refused", EdgeRect(100, 100, 106, 106), false, false, QRect(), true,
       false},
      {"out to nothing", EdgeRect(100, 100, 102, 102), false, false, QRect(), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FrameChange change = c.in ? ZoomInFrame(c.outer, canvas) : ZoomOutFrame(c.outer, false);
    EXPECT_EQ(change.applied, c.applied);
    // A refused zoom promises no particular frame, so callers have to look at applied before using
    // it.
    if (c.applied) {
      EXPECT_EQ(change.frame, c.frame);
    }
    // The two flags are meaningful for refused zooms too: they say which direction is still
    // possible.
    EXPECT_EQ(change.zoomIn, c.zoomIn);
    EXPECT_EQ(change.zoomOut, c.zoomOut);
  }
}

// A tracked frame that leaves the limit falls back to the previous size, here 100 x 80, and is
// pushed against the edge it crossed. "Sized past the top" shows this: the tracked height is 120,
// yet the result runs from 86 to 166.
TEST(GraffitiGeometry, DraggedFrameStaysInsideTheLimit) {
  const QRect limit = kGraffitiFrameLimit;  // 6, 86, 369, 328
  const QRect previous = EdgeRect(50, 100, 150, 180);
  const struct {
    const char* name;
    QRect tracked, kept;
  } cases[] = {
      {"inside", EdgeRect(60, 110, 160, 190), EdgeRect(60, 110, 160, 190)},
      {"past the top", EdgeRect(50, 70, 150, 160), EdgeRect(50, 86, 150, 166)},
      {"past the bottom", EdgeRect(50, 260, 150, 340), EdgeRect(50, 248, 150, 328)},
      {"past the right", EdgeRect(300, 100, 400, 180), EdgeRect(269, 100, 369, 180)},
      {"past the left", EdgeRect(-20, 100, 80, 180), EdgeRect(6, 100, 106, 180)},
      {"sized past the top", EdgeRect(50, 60, 150, 180), EdgeRect(50, 86, 150, 166)},
      {"past a corner", EdgeRect(-10, 60, 90, 140), EdgeRect(6, 86, 106, 166)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LimitTrackedFrame(c.tracked, previous, limit), c.kept);
  }
  // KeepFrameAcross works on the horizontal position alone, between 2 and 371. A frame that fits
  // is shifted with its width kept, and one that is too wide is cut at both ends.
  EXPECT_EQ(KeepFrameAcross(EdgeRect(-3, 90, 97, 190)), EdgeRect(2, 90, 102, 190));
  EXPECT_EQ(KeepFrameAcross(EdgeRect(-3, 90, 400, 190)), EdgeRect(2, 90, 371, 190));
  EXPECT_EQ(KeepFrameAcross(EdgeRect(300, 90, 380, 190)), EdgeRect(291, 90, 371, 190));
  EXPECT_EQ(KeepFrameAcross(EdgeRect(10, 90, 50, 190)), EdgeRect(10, 90, 50, 190));
}

// The handles lie in a border 4 pixels wide around m_rect, which is why TrueRect is larger by 4 on
// each side. Points inside m_rect count as the middle and move the whole frame.
TEST(GraffitiGeometry, TrackerHandlesAndDragging) {
  CMyRectTracker tracker;
  tracker.m_rect = EdgeRect(100, 150, 200, 250);
  tracker.m_rcLimit = kGraffitiFrameLimit;
  EXPECT_EQ(tracker.TrueRect(), EdgeRect(96, 146, 204, 254));
  const struct {
    QPoint pt;
    int hit;
  } hits[] = {
      {{97, 147}, CMyRectTracker::kHitTopLeft},      {{202, 147}, CMyRectTracker::kHitTopRight},
      {{202, 252}, CMyRectTracker::kHitBottomRight}, {{97, 252}, CMyRectTracker::kHitBottomLeft},
      {{149, 147}, CMyRectTracker::kHitTop},         {{202, 199}, CMyRectTracker::kHitRight},
      {{149, 252}, CMyRectTracker::kHitBottom},      {{97, 199}, CMyRectTracker::kHitLeft},
      {{120, 160}, CMyRectTracker::kHitMiddle},      {{300, 160}, CMyRectTracker::kHitNothing}};
  for (const auto& h : hits) {
    SCOPED_TRACE(testing::Message() << h.pt.x() << "," << h.pt.y());
    EXPECT_EQ(tracker.HitTest(h.pt), h.hit);
  }
  // Movement is measured from the point given here: (130, 80) is 10 right and 80 up. The top would
  // land at 70 and is held at 86, while the size stays 100 x 100.
  ASSERT_TRUE(tracker.BeginTrack(CMyRectTracker::kHitMiddle, {120, 160}));
  EXPECT_TRUE(tracker.TrackTo({130, 80}));  // 80 up: past the limit's top
  EXPECT_EQ(tracker.m_rect, EdgeRect(110, 86, 210, 186));
  tracker.EndTrack();
  // Dragging a corner moves just the two edges that meet there. The offset of 30 and 20 takes
  // right from 210 to 240 and bottom from 186 to 206.
  ASSERT_TRUE(tracker.BeginTrack(CMyRectTracker::kHitBottomRight, {202, 188}));
  tracker.TrackTo({232, 208});
  EXPECT_EQ(tracker.m_rect, EdgeRect(110, 86, 240, 206));
  tracker.EndTrack();
  // Without an active drag TrackTo reports false, so stray mouse moves after EndTrack have no
  // effect.
  EXPECT_FALSE(tracker.TrackTo({0, 0}));
  CMyRectTracker none;
  // With no frame there is nothing to grab, not even at the origin.
  none.m_rect = kNoFrame;
  EXPECT_EQ(none.HitTest({0, 0}), CMyRectTracker::kHitNothing);
}

// The box is 60 wide, or 30 where room is short, and always 25 high. It ends at 372 and 331 at the
// furthest, one pixel inside the canvas: a press at x 320 moves to 372 - 60 = 312, one at 360 to
// 372 - 30 = 342.
TEST(GraffitiGeometry, TextBoxPlacementTable) {
  const QRect canvas = kGraffitiCanvas;  // right edge 373, bottom 332
  const struct {
    QPoint press;
    QRect box;
  } cases[] = {
      {{100, 100}, QRect(100, 100, 60, 25)},
      {{320, 100}, QRect(312, 100, 60, 25)},  // 52 left on the right: moved left
      {{342, 100}, QRect(342, 100, 30, 25)},  // 30 left: narrow, fits
      {{360, 100}, QRect(342, 100, 30, 25)},
      {{100, 305}, QRect(100, 305, 60, 25)},
      {{100, 306}, QRect(100, 306, 30, 25)},  // at most 25 below: narrow
      {{100, 307}, QRect(100, 306, 30, 25)},  // at most 25 below: narrow and moved up
      {{365, 330}, QRect(342, 306, 30, 25)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.press.x() << "," << c.press.y());
    EXPECT_EQ(TextBoxRect(c.press, canvas), c.box);
  }
  // The left edge moves in by the given 4 and the right edge stays; the bottom, 340, is cut to the
  // canvas at 332.
  EXPECT_EQ(TextStrokeRect(QRect(0, 300, 60, 40), 4, canvas), EdgeRect(4, 300, 60, 332));
  // The clamp includes the edge values themselves, so x may equal 373 although the last pixel
  // column is 372.
  EXPECT_EQ(ClampToCanvas({400, 10}, canvas), QPoint(373, 82));
  EXPECT_EQ(ClampToCanvas({100, 100}, canvas), QPoint(100, 100));
}

// The saved area is the union of the picture frame and the visible strokes, widened by 4 on each
// side and then cut to the canvas. With the stroke from (50, 120) to (300, 300) it becomes 46,
// 116, 304, 304. Without a picture but with strokes it starts at the canvas corner, and with
// neither it is empty.
TEST(GraffitiGeometry, SaveRectTable) {
  const QRect canvas = kGraffitiCanvas;
  const auto line = [](QPoint a, QPoint b, bool hidden = false) {
    auto s = std::make_unique<HStrokeLine>();
    s->AddPoint(a.x(), a.y());
    s->AddPoint(b.x(), b.y());
    s->m_bHidden = hidden;
    return s;
  };
  std::vector<std::unique_ptr<HStroke>> none;
  std::vector<std::unique_ptr<HStroke>> beyond;
  beyond.push_back(line({50, 120}, {300, 300}));
  std::vector<std::unique_ptr<HStroke>> hidden;
  hidden.push_back(line({50, 120}, {300, 300}, true));
  std::vector<std::unique_ptr<HStroke>> pencil;
  auto dots = std::make_unique<HStrokePencil>();
  // The dot at (90, 95) pulls the left and top edges to 86 and 91; the outer dot is ignored, so
  // right and bottom still come from the picture.
  dots->m_dots = {{90, 95}, {500, 500}};  // the second lies outside the area
  pencil.push_back(std::move(dots));
  const QRect frame = EdgeRect(100, 150, 200, 250);
  const struct {
    const char* name;
    QRect frame;
    // A pointer, because a vector of unique_ptr cannot be copied into the table. The vectors above
    // must outlive it.
    const std::vector<std::unique_ptr<HStroke>>* strokes;
    QRect save;
  } cases[] = {
      {"picture only", frame, &none, EdgeRect(96, 146, 204, 254)},
      {"a stroke beyond it", frame, &beyond, EdgeRect(46, 116, 304, 304)},
      {"an undone stroke counts not", frame, &hidden, EdgeRect(96, 146, 204, 254)},
      {"pencil dots inside the area", frame, &pencil, EdgeRect(86, 91, 204, 254)},
      {"no picture: from the area's corner", kNoFrame, &beyond, EdgeRect(2, 82, 304, 304)},
      {"nothing at all", kNoFrame, &none, QRect()},
      {"cut to the area", EdgeRect(4, 84, 372, 331), &none, canvas},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ComputeSaveRect(c.frame, *c.strokes, canvas), c.save);
  }
}
