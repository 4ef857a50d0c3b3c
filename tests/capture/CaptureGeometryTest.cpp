// The capture window's geometry on its own: hover detection over recorded windows, the
// selection's handles, dragging and keeping on the screen, the clamp of drawn shapes, the text
// box and the floating windows' places.

#include <gtest/gtest.h>

#include "CaptureGeometry.h"

namespace {

using namespace CaptureGeometry;

const QSize kScreen(1600, 1200);

TEST(CaptureHover, FindsTheTopWindowOrItsLastContainingDescendantClampedToTheScreen) {
  CaptureWindowRect front;
  front.rect = QRect(100, 100, 300, 200);
  front.childRects = {QRect(110, 110, 100, 50), QRect(120, 120, 20, 20)};
  CaptureWindowRect behind;
  behind.rect = QRect(-50, -50, 1000, 1000);
  const std::vector<CaptureWindowRect> windows{front, behind};
  struct Case {
    QPoint at;
    QRect expected;
  };
  const Case cases[] = {
      {{300, 250}, QRect(100, 100, 300, 200)},  // the front window, no child there
      {{115, 115}, QRect(110, 110, 100, 50)},   // its first child
      {{125, 125}, QRect(120, 120, 20, 20)},    // the later child wins where both hold it
      {{10, 10}, QRect(0, 0, 950, 950)},        // behind, cut to the screen
      {{1200, 1100}, QRect()},                  // no window
  };
  for (const Case& c : cases)
    EXPECT_EQ(WindowRectAt(windows, c.at, kScreen), c.expected) << c.at.x() << "," << c.at.y();
}

TEST(CaptureSelection, HitTestFindsHandlesOutsideTheCornersAndEdgesAndTheInside) {
  const QRect selection(100, 100, 200, 100);  // right and bottom edges at 300 and 200
  struct Case {
    QPoint at;
    int hit;
  };
  const Case cases[] = {{{97, 97}, 0},   {{302, 97}, 1},  {{302, 202}, 2}, {{97, 202}, 3},
                        {{200, 97}, 4},  {{302, 150}, 5}, {{200, 202}, 6}, {{97, 150}, 7},
                        {{150, 150}, 8}, {{299, 199}, 8}, {{90, 150}, -1}, {{500, 500}, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(HitTest(selection, c.at), c.hit) << c.at.x() << "," << c.at.y();
  EXPECT_EQ(HitTest(QRect(), QPoint(0, 0)), -1);
}

TEST(CaptureSelection, DraggingAHandleMovesItsEdgesAndNormalises) {
  const QRect selection(100, 100, 200, 100);
  struct Case {
    int handle;
    QPoint delta;
    QRect expected;
  };
  const Case cases[] = {
      {0, {10, 20}, QRect(110, 120, 190, 80)}, {2, {50, 50}, QRect(100, 100, 250, 150)},
      {5, {-250, 0}, QRect(50, 100, 50, 100)},  // the right edge dragged past the left one
      {4, {0, 30}, QRect(100, 130, 200, 70)},  {8, {-30, 40}, QRect(70, 140, 200, 100)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DragHandle(selection, c.handle, c.delta), c.expected) << c.handle;
}

TEST(CaptureSelection, IsShiftedBackOntoTheScreenWithoutChangingItsSize) {
  EXPECT_EQ(KeepOnScreen(QRect(-20, 10, 100, 50), kScreen), QRect(0, 10, 100, 50));
  EXPECT_EQ(KeepOnScreen(QRect(1550, 1190, 100, 50), kScreen), QRect(1500, 1150, 100, 50));
  EXPECT_EQ(KeepOnScreen(QRect(10, 10, 100, 50), kScreen), QRect(10, 10, 100, 50));
}

TEST(CaptureShapes, PointsOutsideTheSelectionAreClampedToItsBorderOrInsideItAtPenWidthEight) {
  const QRect selection(100, 100, 200, 100);
  EXPECT_EQ(ClampIntoSelection({400, 50}, selection, 0), QPoint(299, 100));
  EXPECT_EQ(ClampIntoSelection({400, 50}, selection, ClampInset(4, 8)), QPoint(296, 103));
  EXPECT_EQ(ClampIntoSelection({50, 250}, selection, ClampInset(3, 8)), QPoint(103, 196));
  EXPECT_EQ(ClampIntoSelection({150, 150}, selection, 3), QPoint(150, 150));
  // The arrow and thinner pens keep to the border itself.
  EXPECT_EQ(ClampInset(1, 8), 0);
  EXPECT_EQ(ClampInset(4, 3), 0);
}

TEST(CaptureText, TheTextBoxFitsBesideThePressInsideTheSelection) {
  const QRect selection(100, 100, 200, 100);  // edges at 300 and 200
  struct Case {
    QPoint at;
    QRect expected;
  };
  const Case cases[] = {
      {{110, 110}, QRect(110, 110, 60, 25)},  // room on both sides
      {{250, 110}, QRect(240, 110, 60, 25)},  // 50 left to the right edge
      {{280, 110}, QRect(270, 110, 30, 25)},  // 20 left
      {{110, 190}, QRect(110, 175, 30, 25)},  // 10 left below
      {{285, 190}, QRect(270, 175, 30, 25)},  // little room either way
  };
  for (const Case& c : cases)
    EXPECT_EQ(TextBoxRect(c.at, selection), c.expected) << c.at.x() << "," << c.at.y();
}

TEST(CaptureToolBar, GoesBelowAboveOrInsideTheSelectionRightAligned) {
  const QSize bar(223, 28), panel(248, 38);
  struct Case {
    QRect selection;
    bool panelShown;
    QPoint toolBar;
    bool above;
  };
  const Case cases[] = {
      {QRect(100, 100, 400, 300), false, {277, 410}, false},
      {QRect(100, 800, 400, 380), false, {277, 762}, true},     // no room below
      {QRect(100, 800, 400, 340), true, {277, 762}, true},      // room for the bar, not the panel
      {QRect(0, 0, 1600, 1200), false, {1377, 10}, false},      // the whole screen: inside
      {QRect(500, 0, 100, 1200), false, {277, 10}, false},      // narrow: left of it
      {QRect(100, 0, 100, 1200), false, {200, 10}, false},      // narrow, no room left: right
      {QRect(1500, 100, 400, 300), false, {1377, 410}, false},  // pulled back to the screen
  };
  for (const Case& c : cases) {
    const ToolBarPlace place = PlaceToolBar(c.selection, kScreen, bar, panel, c.panelShown);
    EXPECT_EQ(place.toolBar, c.toolBar) << c.selection.x() << "," << c.selection.y();
    EXPECT_EQ(place.above, c.above) << c.selection.x() << "," << c.selection.y();
  }
  const ToolBarPlace below = PlaceToolBar(QRect(100, 100, 400, 300), kScreen, bar, panel, true);
  EXPECT_EQ(below.panel, QPoint(252, 443));
  const ToolBarPlace above = PlaceToolBar(QRect(100, 800, 400, 380), kScreen, bar, panel, true);
  EXPECT_EQ(above.panel, QPoint(252, 719));
}

TEST(CapturePanels, ThePenPanelAndTheHintPanelTakeTheirPlaces) {
  EXPECT_EQ(PanelUnderToolBar(QRect(100, 100, 223, 28), 248, kScreen), QPoint(100, 133));
  EXPECT_EQ(PanelUnderToolBar(QRect(1500, 1150, 223, 28), 248, kScreen), QPoint(1352, 1107));
  EXPECT_EQ(HintPanelPlace(false, kScreen), QPoint(10, 10));
  EXPECT_EQ(HintPanelPlace(true, kScreen), QPoint(1315, 10));
  const QRect panel(10, 10, 270, 148);
  EXPECT_TRUE(NearHintPanel(panel, {286, 100}));
  EXPECT_FALSE(NearHintPanel(panel, {287, 100}));
}

}  // namespace
