// The main window's layout and background as pure functions: the tab row's arithmetic, the
// header buttons by the web-mail count, the places of the elements and content areas, which
// sizes are remembered, and the pieces of the background picture.

#include <gtest/gtest.h>

#include <vector>

#include "MainWindowLayout.h"

namespace {

TEST(MainWindowLayoutTest, TheTabsShareTheRowAndTheFirstOnesTakeTheLeftOverPixels) {
  struct Case {
    int width;
    bool feed;
    QRect visitors, arrow, service, recent;
    std::optional<QRect> feedTab;
  };
  // One pixel stays free at each side. Width 309 without the feed tab leaves 307 for three tabs:
  // 102 each and one over, which goes to the service tab. At 300 the two spare pixels go to
  // service and recent, and at 574 the 572 pixels divide evenly by four.
  const Case cases[] = {
      // (300 - 2) / 4 = 74, two pixels left over.
      {300, true, QRect(1, 160, 74, 36), QRect(59, 160, 16, 36), QRect(75, 160, 75, 36),
       QRect(150, 160, 75, 36), QRect(225, 160, 74, 36)},
      {309, false, QRect(1, 160, 102, 36), QRect(87, 160, 16, 36), QRect(103, 160, 103, 36),
       QRect(206, 160, 102, 36), std::nullopt},
      {574, true, QRect(1, 160, 143, 36), QRect(128, 160, 16, 36), QRect(144, 160, 143, 36),
       QRect(287, 160, 143, 36), QRect(430, 160, 143, 36)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const TabRowPlaces row = LayoutTabRowPlaces(c.width, c.feed);
    EXPECT_EQ(row.elements.at(47), c.visitors);
    // The arrow lies on the last 16 pixels of the visitors tab: 1 + 102 - 16 = 87 at width 309.
    EXPECT_EQ(row.elements.at(51), c.arrow);
    EXPECT_EQ(row.elements.at(48), c.service);
    EXPECT_EQ(row.elements.at(6), c.recent);
    // Without a feed the element is absent from the map, not present with an empty place.
    EXPECT_EQ(row.elements.count(7) == 1, c.feedTab.has_value());
    if (c.feedTab) {
      EXPECT_EQ(row.elements.at(7), *c.feedTab);
    }
  }
}

TEST(MainWindowLayoutTest, TheTabsCoverTheRowWithoutGapOrOverlapAtEveryWidth) {
  for (bool feed : {false, true}) {
    for (int width = 300; width <= 574; ++width) {
      const TabRowPlaces row = LayoutTabRowPlaces(width, feed);
      int x = 1;
      // The ids run from left to right. The arrow, 51, is left out because it overlaps the
      // visitors tab and would break the running x.
      for (int id : {47, 48, 6, 7}) {
        if (!row.elements.count(id)) continue;
        const QRect tab = row.elements.at(id);
        ASSERT_EQ(tab.x(), x) << width << " tab " << id;
        x = tab.x() + tab.width();
      }
      // The last tab must end one pixel before the right edge, as the first starts at 1.
      EXPECT_EQ(x, width - 1) << width;
    }
  }
}

TEST(MainWindowLayoutTest, TheHeaderButtonsMakeRoomForTheWebMailCount) {
  struct Case {
    std::uint32_t productType;
    int textLength;
    std::optional<QRect> count;
    int mailClientX, helpX;
    std::optional<CountButtonLook> look;
  };
  // Each button follows the one before it after a gap of 3: a count 33 wide puts the mail client
  // at 100 + 33 + 3 = 136 and help at 136 + 25 + 3 = 164. Product type 1 has no count, so the mail
  // client takes x 100. From three characters on the width stays at 44.
  const Case cases[] = {
      {1, 2, std::nullopt, 100, 128, std::nullopt},
      {2, 0, QRect(100, 92, 25, 25), 128, 156, std::nullopt},
      {2, 1, QRect(100, 92, 33, 25), 136, 164, CountButtonLook{7, 5, 22, 2}},
      {2, 2, QRect(100, 92, 38, 25), 141, 169, CountButtonLook{5, 5, 20, 2}},
      {0, 3, QRect(100, 92, 44, 25), 147, 175, CountButtonLook{5, 5, 20, 2}},
      {2, 7, QRect(100, 92, 44, 25), 147, 175, CountButtonLook{5, 5, 20, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.productType << " " << c.textLength);
    const TopButtonPlaces places = LayoutTopButtonPlaces(c.productType, c.textLength);
    EXPECT_EQ(places.elements.count(19) == 1, c.count.has_value());
    if (c.count) {
      EXPECT_EQ(places.elements.at(19), *c.count);
    }
    EXPECT_EQ(places.elements.at(15), QRect(c.mailClientX, 92, 25, 25));
    EXPECT_EQ(places.elements.at(9), QRect(c.helpX, 92, 25, 25));
    // The test must stop here on a mismatch, since the look is dereferenced below.
    ASSERT_EQ(places.countLook.has_value(), c.look.has_value());
    if (c.look) {
      EXPECT_EQ(places.countLook->textDX, c.look->textDX);
      EXPECT_EQ(places.countLook->leftEdge, c.look->leftEdge);
    }
  }
}

TEST(MainWindowLayoutTest, ElementsAndContentAreasFollowTheClientSize) {
  MainLayoutInput input;
  input.width = 309;
  input.height = 687;
  input.logoWidth = 150;
  MainLayout layout = LayoutMainWindow(input);
  // Several places are measured from the right or bottom edge: element 3 sits at 309 - 30 = 279
  // and element 17 at 687 - 42 = 645. A size of 0 by 0 means that only the position is laid out.
  const std::vector<std::pair<int, QRect>> expected = {
      {3, QRect(279, 0, 0, 0)},      {1, QRect(249, 0, 0, 0)},      {20, QRect(219, 0, 0, 0)},
      {34, QRect(99, 71, 141, 21)},  {35, QRect(104, 71, 131, 21)}, {21, QRect(248, 131, 35, 25)},
      {22, QRect(226, 131, 21, 25)}, {23, QRect(284, 131, 21, 25)}, {17, QRect(10, 645, 0, 0)},
      {40, QRect(263, 641, 0, 0)},   {28, QRect(155, 13, 60, 15)},  {29, QRect(144, 13, 80, 15)},
      {32, QRect(229, 201, 70, 25)}, {41, QRect(229, 201, 70, 25)}, {6, QRect(206, 160, 102, 36)},
  };
  for (const auto& [id, rect] : expected)
    EXPECT_EQ(layout.elements.at(id), rect) << "element " << id;
  EXPECT_EQ(layout.elements.count(33), 0u);
  EXPECT_EQ(layout.searchBox, QRect(29, 134, 195, 18));
  // The three content areas start at different heights but end on the same line: 231 + 409 = 196 +
  // 444 = 640, which is 47 above the bottom.
  EXPECT_EQ(layout.contactPane, QRect(2, 231, 305, 409));
  EXPECT_EQ(layout.staffPane, QRect(2, 196, 305, 444));
  EXPECT_EQ(layout.appCenter, QRect(1, 196, 307, 444));

  // A group administrator gets the administration button beside a create button moved left.
  input.width = 500;
  input.groupAdmin = true;
  layout = LayoutMainWindow(input);
  // Without the extra button this one would start 80 from the right edge, at 420; it moves 30
  // further left. The administration button follows 5 pixels after it and ends at 490.
  EXPECT_EQ(layout.elements.at(32), QRect(390, 201, 70, 25));
  EXPECT_EQ(layout.elements.at(33), QRect(465, 201, 25, 25));
}

TEST(MainWindowLayoutTest, OnlyAnUnmaximisedWindowOfAtLeast287By600KeepsItsSize) {
  // The first two cases miss one limit each, the height and then the width; the last is large
  // enough and fails only for being maximised.
  EXPECT_FALSE(KeepsWindowSize(290, 590, false));
  EXPECT_FALSE(KeepsWindowSize(286, 600, false));
  EXPECT_TRUE(KeepsWindowSize(287, 600, false));
  EXPECT_FALSE(KeepsWindowSize(400, 700, true));
}

TEST(MainWindowLayoutTest, OnlyThePurplePinkAndGreenSkinsLayOutTheirOwnBackgroundWidth) {
  // A 400-pixel picture in the default skin is still laid out as 329 wide.
  EXPECT_EQ(BackgroundLayoutWidth("/opt/p/skin/default/", 400), 329);
  EXPECT_EQ(BackgroundLayoutWidth("/opt/p/skin/blue/", 329), 329);
  for (const char* skin : {"/opt/p/skin/green/", "/opt/p/skin/purple/", "/opt/p/skin/pink/"})
    EXPECT_EQ(BackgroundLayoutWidth(skin, 400), 400) << skin;
}

TEST(MainWindowLayoutTest, TheBackgroundKeepsThePicturesRightPartAtTheRightEdge) {
  using P = BackgroundPiece;
  struct Case {
    const char* name;
    int width, height, bw;
    std::vector<P> top;  // the pieces of the top band
  };
  // In each piece the source comes first, then the target. Narrow: 308 columns remain after column
  // 0, so the source starts at 329 - 308 = 21. Wide: the 327 columns from x 2 land at 400 - 327 =
  // 73, and column 1 is stretched over the 72 columns between.
  const Case cases[] = {
      // Narrower than the picture: the picture's right part after column 0.
      {"narrow",
       309,
       687,
       329,
       {P{QRect(0, 0, 1, 300), QRect(0, 0, 1, 300)},
        P{QRect(21, 0, 308, 300), QRect(1, 0, 308, 300)}}},
      // Wider: the right part from x 2 at the right edge, column 1 stretched before it.
      {"wide",
       400,
       700,
       329,
       {P{QRect(0, 0, 1, 300), QRect(0, 0, 1, 300)},
        P{QRect(2, 0, 327, 300), QRect(73, 0, 327, 300)},
        P{QRect(1, 0, 1, 300), QRect(1, 0, 72, 300)}}},
      // A green skin with a 400-pixel picture.
      {"green",
       500,
       700,
       400,
       {P{QRect(0, 0, 1, 300), QRect(0, 0, 1, 300)},
        P{QRect(2, 0, 398, 300), QRect(102, 0, 398, 300)},
        P{QRect(1, 0, 1, 300), QRect(1, 0, 101, 300)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<P> pieces = MainBackgroundPieces(c.width, c.height, c.bw);
    ASSERT_GE(pieces.size(), c.top.size() + 3);
    // The first piece stretches a small patch over the whole client area, and the others follow it
    // in the list. The extra parentheses keep the macro from splitting the braces at their commas.
    EXPECT_EQ(pieces.front(), (P{QRect(100, 300, 10, 30), QRect(0, 0, c.width, c.height)}));
    EXPECT_EQ(std::vector<P>(pieces.begin() + 1, pieces.begin() + 1 + c.top.size()), c.top);
    // The side strips fill the height between the bands: at height 687 the bottom band starts at
    // 607, so they are 307 high.
    const int bottom = c.height - 80;
    EXPECT_EQ(pieces[1 + c.top.size()],
              (P{QRect(0, 300, 80, 10), QRect(0, 300, 80, bottom - 300)}));
    // The right strip comes from the picture's last 20 columns, so its source moves with the
    // layout width: x 309 for 329, x 380 for 400.
    EXPECT_EQ(pieces[2 + c.top.size()],
              (P{QRect(c.bw - 20, 300, 20, 10), QRect(c.width - 20, 300, 20, bottom - 300)}));
    // The bottom band repeats the top band's columns from y 607, 80 high.
    for (std::size_t i = 0; i < c.top.size(); ++i) {
      const P& piece = pieces[3 + c.top.size() + i];
      EXPECT_EQ(piece.source, QRect(c.top[i].source.x(), 607, c.top[i].source.width(), 80));
      EXPECT_EQ(piece.target, QRect(c.top[i].target.x(), bottom, c.top[i].target.width(), 80));
    }
  }
}

TEST(MainWindowLayoutTest, TheTopBandCoversEveryColumnOnceAtEveryWidth) {
  for (int bw : {329, 400}) {
    for (int width = 300; width <= 574; ++width) {
      std::vector<int> covered(width, 0);
      const std::vector<BackgroundPiece> pieces = MainBackgroundPieces(width, 700, bw);
      for (const BackgroundPiece& piece : pieces) {
        // Top band pieces are known by their target alone. The base fill is 700 high and the side
        // strips start at y 300, so neither is counted, and empty targets are passed over.
        if (piece.target.top() != 0 || piece.target.height() != 300 || !piece.target.isValid())
          continue;
        for (int x = piece.target.left(); x <= piece.target.right(); ++x)
          ++covered[x];
        // An unscaled piece takes as many columns as it shows.
        if (piece.source.width() > 1) {
          // Only a source one column wide may be stretched; at width 400 that is the column
          // filling x 1 to 72.
          EXPECT_EQ(piece.source.width(), piece.target.width());
        }
        // The right edge is inclusive, so the last column a piece may read is 328 or 399.
        EXPECT_LE(piece.source.right(), bw - 1);
      }
      // A count of 0 would be a gap and 2 an overlap; the first wrong column ends the test and is
      // named with its width.
      for (int x = 0; x < width; ++x)
        ASSERT_EQ(covered[x], 1) << "width " << width << " bw " << bw << " column " << x;
    }
  }
}

}  // namespace
