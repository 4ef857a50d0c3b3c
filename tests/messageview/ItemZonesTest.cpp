// Where the pointer acts on items: the zones of the voice icon, the file button and the history
// link, the item tool bar's place, and the file cards' size texts.

#include <gtest/gtest.h>

#include "ItemZones.h"
#include "TimeTexts.h"

namespace {

struct ZoneCase {
  const char* name;
  QPoint point;
  bool inside;
};

// The zone is passed as a predicate, so one table form serves functions with different arguments;
// the caller's lambda binds the item box and any offset. EXPECT lets the remaining points run
// after a mismatch.
void CheckZone(const std::vector<ZoneCase>& cases, const std::function<bool(QPoint)>& zone) {
  for (const ZoneCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(zone(c.point), c.inside);
  }
}

}  // namespace

// Both edges belong to this zone: with the right edge at 266 it covers columns 244 to 266, which
// is 23 pixels. The bottom edge, 61, is inside too.
TEST(ItemZones, VoiceIconIsTheLastTwentyThreePixels) {
  const ItemBox voice{100, 40, 266, 61};
  CheckZone({{"icon middle", {255, 50}, true},
             {"first pixel of the zone", {244, 50}, true},
             {"just left of the zone", {243, 50}, false},
             {"right edge", {266, 50}, true},
             {"past the right edge", {267, 50}, false},
             {"label part", {150, 50}, false},
             {"bottom edge", {255, 61}, true},
             {"below the item", {255, 62}, false},
             {"above the item", {255, 39}, false}},
            [&](QPoint p) { return InVoiceIconZone(voice, p); });
}

// The bounds here are open, unlike those of the voice icon. With the card's right edge at 190 they
// lie at 161 and 180, so columns 162 to 179 and rows 139 to 156 react, 18 each way.
TEST(ItemZones, FileButtonFollowsTheRightEdgeAndTheOffset) {
  const ItemBox card{10, 100, 190, 167};
  CheckZone({{"button middle", {171, 147}, true},
             {"left bound is open", {161, 147}, false},
             {"first column", {162, 147}, true},
             {"last column", {179, 147}, true},
             {"right bound is open", {180, 147}, false},
             {"top bound is open", {171, 138}, false},
             {"first row", {171, 139}, true},
             {"last row", {171, 156}, true},
             {"bottom bound is open", {171, 157}, false},
             {"card middle", {100, 130}, false}},
            [&](QPoint p) { return InFileButtonZone(card, 0, p); });
  // With the card drawn 5 pixels lower the button moves down with it.
  CheckZone({{"old first row", {171, 139}, false},
             {"new first row", {171, 144}, true},
             {"new last row", {171, 161}, true}},
            [&](QPoint p) { return InFileButtonZone(card, 5, p); });
  // QRect's bottomRight is the last pixel inside the rectangle, so both corners of the button's
  // rectangle must react; a mismatch of one pixel between the two functions fails here.
  const QRect button = FileButtonRect(card, 0);
  EXPECT_TRUE(InFileButtonZone(card, 0, button.topLeft()));
  EXPECT_TRUE(InFileButtonZone(card, 0, button.bottomRight()));
}

TEST(ItemZones, HistoryLinkWordsDependOnThePicture) {
  // A 200-pixel band: "more" words are 71 wide with a margin of (200 - 95) / 2 = 52 on the
  // right; the others 95 wide with a margin of (200 - 118) / 2 = 41.
  const ItemBox band{0, 0, 200, 22};
  // The paths differ only in the file name, so the name selects the width. For "more" the right
  // bound is 200 - 52 = 148 and the left 148 - 71 = 77; for the other they are 200 - 41 = 159 and
  // 159 - 95 = 64.
  const QString more = QStringLiteral("/p/skin/historymore.png");
  const QString all = QStringLiteral("/p/skin/historyall.png");
  CheckZone({{"more: left bound open", {77, 10}, false},
             {"more: first column", {78, 10}, true},
             {"more: last column", {147, 10}, true},
             {"more: right bound open", {148, 10}, false}},
            [&](QPoint p) { return InHistoryLinkZone(band, more, p); });
  CheckZone({{"other: left bound open", {64, 10}, false},
             {"other: first column", {65, 10}, true},
             {"other: last column", {158, 10}, true},
             {"other: right bound open", {159, 10}, false},
             {"below the band", {100, 23}, false}},
            [&](QPoint p) { return InHistoryLinkZone(band, all, p); });
}

TEST(ItemZones, ToolBarStaysInsideTheView) {
  struct Case {
    const char* name;
    QRect view;
    // The width without the scroll bar limits the bar's place: 383 instead of 400 moves the limit
    // from 50 + 400 - 120 = 330 to 50 + 383 - 120 = 313.
    int clientWidth;
    ItemBox item;
    QPoint expected;
  };
  const QSize bar(120, 24);
  // Item boxes are relative to the view, expected points include its origin. The first case gives
  // x = 50 + 90 = 140 and y = 20 + 160 - 24 - 5 = 151. At the very top the same sum gives 11,
  // which is raised to the view's top, 20; below the bottom the view's height, 300, replaces the
  // item's 340, giving 291.
  const std::vector<Case> cases = {
      {"right of a small picture", {50, 20, 400, 300}, 400, {10, 100, 90, 160}, {140, 151}},
      {"at the right edge", {50, 20, 400, 300}, 400, {200, 100, 390, 160}, {330, 151}},
      {"the scroll bar is not room", {50, 20, 400, 300}, 383, {200, 100, 390, 160}, {313, 151}},
      {"a picture at the very top", {50, 20, 400, 300}, 400, {10, 0, 90, 20}, {140, 20}},
      {"a picture below the bottom", {50, 20, 400, 300}, 400, {10, 280, 90, 340}, {140, 291}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ItemToolBarPosition(c.view, c.clientWidth, c.item, bar), c.expected);
  }
}

TEST(ItemZones, FileCardSizesUseSixtyFourBits) {
  // A unit changes only above its limit: 1024 stays in bytes and 1025 becomes 1.00KB. The last
  // size is 5368709120, which 32 bits would cut to 1073741824; its LL suffix keeps the shift
  // itself from overflowing an int.
  const std::vector<std::pair<std::int64_t, QString>> cases = {
      {0, QStringLiteral("0B")},
      {1024, QStringLiteral("1024B")},
      {1025, QStringLiteral("1.00KB")},
      {1'048'576, QStringLiteral("1024.00KB")},
      {1'073'741'825, QStringLiteral("1.00GB")},
      {5LL << 30, QStringLiteral("5.00GB")},
  };
  for (const auto& [size, text] : cases)
    EXPECT_EQ(FormatFileSize(size), text) << size;
}
