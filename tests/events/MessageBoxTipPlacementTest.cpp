// The tray pop-up's placement and rows as pure functions: the screen the tray is on, the panel's
// side read from the screen against its work area, where the pop-up stands on each side, its
// size by the number of notices, when a placement is due, the row order and the row texts.

#include <gtest/gtest.h>

#include "TipPlacement.h"
#include "TipRows.h"

namespace {

const QRect kScreen(0, 0, 1920, 1080);

PendingNotice Notice(std::int32_t kind, std::int32_t sender, std::int64_t time,
                     const QString& key = QStringLiteral("k"), std::int32_t creator = 0,
                     std::int32_t chat = 0) {
  PendingNotice notice;
  notice.kind = kind;
  notice.senderId = sender;
  notice.time = time;
  notice.key = key;
  notice.creatorId = creator;
  notice.chatId = chat;
  notice.title = QStringLiteral("stored");
  notice.count = 1;
  return notice;
}

MsgBoxNaming Naming() {
  MsgBoxNaming naming;
  naming.ownId = 1000;
  naming.displayName = [](std::int32_t id) { return QStringLiteral("名%1").arg(id); };
  naming.avatarIndex = [](std::int32_t) { return 1; };
  naming.groupName = [](std::int32_t sid) {
    return sid == 77 ? QString() : QStringLiteral("群%1").arg(sid);
  };
  return naming;
}

}  // namespace

TEST(TipPlacementTest, ThePanelsSideDecidesWhereThePopUpStands) {
  struct Case {
    const char* what;
    QRect workArea;
    TaskbarSide side;
    QPoint topLeft;  // for one notice: 310 x 104
  } cases[] = {
      {"bottom", QRect(0, 0, 1920, 1040), TaskbarSide::Bottom, {1605, 1040 - 24 - 82}},
      {"right", QRect(0, 0, 1860, 1080), TaskbarSide::Right, {1860 - 315, 1080 - 24 - 82}},
      {"left", QRect(60, 0, 1860, 1080), TaskbarSide::Left, {65, 1080 - 24 - 82}},
      {"top", QRect(0, 40, 1920, 1040), TaskbarSide::Top, {1605, 45}},
      {"none", kScreen, TaskbarSide::None, {1605, 1080 - 24 - 82}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TaskbarSideOf(kScreen, c.workArea), c.side) << c.what;
    const TipPlacement tip = PlaceTip(1, kScreen, c.workArea);
    EXPECT_EQ(tip.window, QRect(c.topLeft, QSize(310, 104))) << c.what;
  }
  // A second screen to the right: the sides are read against that screen.
  const QRect second(1920, 0, 1280, 1024);
  EXPECT_EQ(TaskbarSideOf(second, QRect(1920, 0, 1280, 984)), TaskbarSide::Bottom);
  EXPECT_EQ(PlaceTip(1, second, QRect(1990, 0, 1210, 1024)).window.topLeft(),
            QPoint(1995, 1024 - 24 - 82));
}

// Two screens side by side, the primary one on the left: the pop-up goes to the screen the tray
// icon is on, else to the screen with a panel, else to the primary screen.
TEST(TipPlacementTest, ThePopUpStandsOnTheScreenOfTheTray) {
  const ScreenAreas left{kScreen, QRect(0, 0, 1920, 1080)};
  const ScreenAreas leftWithPanel{kScreen, QRect(0, 0, 1920, 1040)};
  const ScreenAreas right{QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 1024)};
  const ScreenAreas rightWithPanel{QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1220, 1024)};
  struct Case {
    const char* what;
    std::vector<ScreenAreas> screens;
    std::optional<QPoint> tray;
    std::size_t primary;
    QRect screen;  // the screen chosen
    QPoint tip;    // where one notice's pop-up stands
  } cases[] = {
      {"tray on the second screen",
       {leftWithPanel, rightWithPanel},
       QPoint(3180, 500),
       0,
       right.screen,
       {1920 + 1220 - 315, 1024 - 24 - 82}},
      {"tray on the primary screen",
       {leftWithPanel, rightWithPanel},
       QPoint(1900, 1060),
       0,
       kScreen,
       {1605, 1040 - 24 - 82}},
      {"no tray point: the screen with the panel",
       {left, rightWithPanel},
       std::nullopt,
       0,
       right.screen,
       {1920 + 1220 - 315, 1024 - 24 - 82}},
      {"a tray point off every screen: the screen with the panel",
       {left, rightWithPanel},
       QPoint(-5, -5),
       0,
       right.screen,
       {1920 + 1220 - 315, 1024 - 24 - 82}},
      {"no point and no panel: the primary screen",
       {left, right},
       std::nullopt,
       1,
       right.screen,
       {1920 + 1280 - 315, 1024 - 24 - 82}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ScreenAreas chosen = TrayScreen(c.screens, c.tray, c.primary);
    EXPECT_EQ(chosen.screen, c.screen);
    EXPECT_EQ(PlaceTip(1, chosen.screen, chosen.workArea).window.topLeft(), c.tip);
  }
  EXPECT_EQ(TrayScreen({}, QPoint(10, 10), 0).screen, QRect());
}

TEST(TipPlacementTest, RowsGrowThePopUpUpToTenAndThenFrameTheList) {
  struct Case {
    int notices;
    int rows;
    QSize window;
    bool framed;
  } cases[] = {
      {1, 1, {310, 104}, false},  {3, 3, {310, 152}, false},  {4, 4, {310, 176}, false},
      {10, 10, {310, 320}, false}, {11, 10, {310, 320}, true}, {500, 10, {310, 320}, true},
  };
  const QRect work(0, 0, 1920, 1040);
  for (const Case& c : cases) {
    const TipPlacement tip = PlaceTip(c.notices, kScreen, work);
    EXPECT_EQ(tip.rows, c.rows) << c.notices;
    EXPECT_EQ(tip.window.size(), c.window) << c.notices;
    EXPECT_EQ(tip.framed, c.framed) << c.notices;
    EXPECT_EQ(tip.list, QRect(20, 40, 270, c.rows * 24)) << c.notices;
    EXPECT_EQ(tip.stopFlashing, QRect(20, c.window.height() - 32, 50, 15)) << c.notices;
    EXPECT_EQ(tip.viewAll, QRect(243, c.window.height() - 32, 50, 15)) << c.notices;
    // The pop-up's bottom stays 2 pixels above the work area's bottom: it grows upwards.
    EXPECT_EQ(tip.window.y() + tip.window.height(), 1040 - 2) << c.notices;
  }
  EXPECT_EQ(PlaceTip(3, kScreen, work).window.top() - PlaceTip(4, kScreen, work).window.top(), 24);
  // With the panel at the top the pop-up grows downwards from 5 pixels below it.
  const QRect topPanel(0, 40, 1920, 1040);
  EXPECT_EQ(PlaceTip(3, kScreen, topPanel).window.top(), PlaceTip(4, kScreen, topPanel).window.top());
}

TEST(TipPlacementTest, APlacementIsDueOnlyWhenTheRowsWouldChange) {
  struct Case {
    int notices, rowsShown;
    bool onlyWhenChanged;
    bool place, grew;
  } cases[] = {
      {0, 0, false, false, false},  // nothing pending: never
      {0, 3, true, false, false},
      {1, 0, false, true, false},   // shown on the tray: always
      {3, 3, false, true, false},
      {3, 3, true, false, false},   // same rows
      {4, 3, true, true, true},     // one more row: placed and repainted
      {2, 3, true, true, false},    // one row less
      {10, 10, true, false, false},
      {13, 10, true, false, false}, // 12 to 13: the list holds 10 rows either way
      {11, 9, true, true, true},
  };
  for (const Case& c : cases) {
    const TipUpdate update = DecideTipUpdate(c.notices, c.rowsShown, c.onlyWhenChanged);
    EXPECT_EQ(update.place, c.place) << c.notices << " over " << c.rowsShown;
    EXPECT_EQ(update.grew, c.grew) << c.notices << " over " << c.rowsShown;
  }
}

TEST(TipRowsTest, EachKindOfNoticeShowsItsText) {
  struct Case {
    const char* what;
    PendingNotice notice;
    QString text;
  } cases[] = {
      {"one-to-one", Notice(1, 42, 1), QStringLiteral("名42")},
      {"binding reminder", Notice(1, 42, 1, QStringLiteral("绑定提醒")), QStringLiteral("绑定提醒")},
      {"multi-person", Notice(2, 43, 1, QStringLiteral("k"), 43, 1700), QStringLiteral("名43")},
      {"public group", Notice(2, 44, 1, QStringLiteral("k"), 0, 55), QStringLiteral("群55")},
      {"public group without a stored name", Notice(2, 44, 1, QStringLiteral("k"), 0, 77),
       QStringLiteral("名44")},
      {"broadcast", Notice(3, 45, 1), QStringLiteral("名45")},
      {"friend verification", Notice(4, 46, 1), QStringLiteral("好友验证消息")},
      {"group verification", Notice(11, 47, 1), QStringLiteral("群验证消息")},
      {"group verification 14", Notice(14, 47, 1), QStringLiteral("群验证消息")},
      {"another kind", Notice(7, 48, 1), QStringLiteral("名48")},
      {"the user's own notice", Notice(3, 1000, 1), QStringLiteral("stored")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TipRowText(c.notice, Naming()), c.text) << c.what;
}

TEST(TipRowsTest, LaterTimesComeFirstAndEqualTimesKeepTheirOrder) {
  std::deque<PendingNotice> notices = {
      Notice(1, 1, 100), Notice(1, 2, 300), Notice(1, 3, 100),
      Notice(1, 4, 300), Notice(1, 5, std::int64_t{1} << 32),  // the higher half counts
      Notice(1, 6, -5),
  };
  std::vector<std::int32_t> order;
  for (const PendingNotice& row : TipRows(notices, Naming()))
    order.push_back(row.senderId);
  EXPECT_EQ(order, std::vector<std::int32_t>({5, 2, 4, 1, 3, 6}));
}
