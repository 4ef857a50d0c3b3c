// Where the full-size viewer draws a picture: centred when it fits, scaled to the area keeping
// its shape when it does not, a zoomed part with its panning kept, the fitted zoom, the zoom
// steps' bounds and the source kept inside the picture.

#include <gtest/gtest.h>

#include "PictureFit.h"

namespace {

const QSize kClient(540, 398);  // the area: (5, 45) to (535, 393), 530 x 348

TEST(PictureFit, FitModeTable) {
  const struct {
    const char* name;
    QSize picture;
    QRect display;
    int zoom;
  } cases[] = {
      // Fits: centred, shown at 100 %.
      {"small", {100, 50}, {220, 194, 100, 50}, 100},
      {"exactly the area", {530, 348}, {5, 45, 530, 348}, 100},
      // Wider than the area: the width fills it, centred vertically.
      {"wide", {1060, 348}, {5, 132, 530, 174}, 50},
      // Taller: the height fills it, centred horizontally in the window.
      {"tall", {348, 696}, {183, 45, 174, 348}, 50},
      {"6000 x 4000", {6000, 4000}, {9, 45, 522, 348}, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PictureFit fit = FitPicture(FitMode::kFit, kClient, c.picture, 100, {});
    EXPECT_EQ(fit.display, c.display);
    EXPECT_EQ(fit.source, QRect(QPoint(0, 0), c.picture));
    EXPECT_EQ(FittedZoom(fit.display, kClient, c.picture), c.zoom);
    // The display keeps the picture's shape within a pixel and lies in the area.
    EXPECT_TRUE(QRect(5, 45, 530, 348).contains(fit.display));
    EXPECT_NEAR(double(fit.display.width()) / fit.display.height(),
                double(c.picture.width()) / c.picture.height(), 0.02);
  }
}

TEST(PictureFit, ZoomModeShowsThePartThatFitsAndKeepsThePanning) {
  const QSize picture(400, 300);
  const struct {
    const char* name;
    int zoom;
    QRect source;  // before
    QRect display;
    QRect fitted;  // source after
  } cases[] = {
      {"fits at 100 %", 100, {0, 0, 400, 300}, {70, 69, 400, 300}, {0, 0, 400, 300}},
      // 200 %: 800 x 600 in a 530 x 348 area, both directions larger: the area is filled and
      // the source is the area's share of the picture, at the panned origin.
      {"200 % panned", 200, {30, 40, 400, 300}, {5, 45, 530, 348}, {30, 40, 265, 174}},
      // 120 %: 480 wide fits (centred, whole width), 360 high does not.
      {"120 % one direction", 120, {0, 20, 400, 300}, {30, 45, 480, 348}, {0, 10, 400, 290}},
      // A panned origin beyond the picture is pulled back inside it.
      {"200 % past the end", 200, {390, 290, 10, 10}, {5, 45, 530, 348}, {135, 126, 265, 174}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PictureFit fit = FitPicture(FitMode::kZoom, kClient, picture, c.zoom, c.source);
    EXPECT_EQ(fit.display, c.display);
    EXPECT_EQ(fit.source, c.fitted);
  }
}

TEST(PictureFit, ZoomStepsStopAtTheirBounds) {
  const std::pair<int, int> in[] = {{100, 110}, {490, 500}, {495, 500}, {500, 500}, {13, 23}};
  for (const auto& [from, to] : in)
    EXPECT_EQ(ZoomedIn(from), to) << from;
  const std::pair<int, int> out[] = {{100, 90}, {20, 10}, {15, 10}, {10, 10}, {8, 8}};
  for (const auto& [from, to] : out)
    EXPECT_EQ(ZoomedOut(from), to) << from;
}

TEST(PictureFit, PanningFollowsThePointerInsideThePicture) {
  const QSize picture(1000, 800);
  const QRect source(100, 100, 200, 150);
  // The pointer moves right and down: the picture follows, the source moves left and up.
  EXPECT_EQ(PanSource(source, {50, 50}, {70, 60}, picture), QRect(80, 90, 200, 150));
  EXPECT_EQ(PanSource(source, {50, 50}, {300, 300}, picture), QRect(0, 0, 200, 150));
  EXPECT_EQ(PanSource(source, {900, 900}, {0, 0}, picture), QRect(800, 650, 200, 150));
}

}  // namespace
