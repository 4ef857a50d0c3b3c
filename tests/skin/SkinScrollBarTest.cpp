// Skinned scroll bars: the geometry by table, and a bar driving a real list.

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>

#include "GeneratedSkin.h"
#include "ScrollBarGeometry.h"
#include "SkinFiles.h"
#include "SkinScrollWnd.h"
#include "SkinTestSupport.h"

TEST(ScrollBarGeometry, Layouts) {
  struct Case {
    int length, cell, min, max, page, pos, trackPos;
    int track, thumb, arrow, offset;
  };
  const Case cases[] = {
      // length, cell, state -> track, thumb, arrow, offset
      {200, 16, 0, 99, 10, 0, -1, 168, 16, 16, 0},
      {200, 16, 0, 99, 10, 90, -1, 168, 16, 16, 152},
      {200, 16, 0, 99, 10, 45, -1, 168, 16, 16, 76},
      {200, 16, 0, 99, 10, 10, 45, 168, 16, 16, 76},  // the drag position wins
      {200, 16, 0, 999, 10, 0, -1, 168, 6, 16, 0},    // at least 6
      {36, 16, 0, 99, 10, 0, -1, 4, 0, 16, 0},        // track shorter than 6: no thumb
      {30, 16, 0, 99, 10, 0, -1, 0, 0, 15, 0},        // no track: two arrows of L/2
      {200, 16, 0, 100, 101, 0, -1, 168, 0, 16, 84},  // nothing to scroll: no thumb, centred
  };
  for (const Case& c : cases) {
    const ScrollBarLayout l =
        ComputeScrollBarLayout(c.length, c.cell, {c.min, c.max, c.page, c.pos, c.trackPos});
    EXPECT_EQ(l.track, c.track) << c.length << "/" << c.pos;
    EXPECT_EQ(l.thumb, c.thumb) << c.length << "/" << c.pos;
    EXPECT_EQ(l.arrow, c.arrow) << c.length << "/" << c.pos;
    EXPECT_EQ(l.offset, c.offset) << c.length << "/" << c.pos;
  }
}

TEST(ScrollBarGeometry, HitTestAndDragClamp) {
  const ScrollBarLayout l = ComputeScrollBarLayout(200, 16, {0, 99, 10, 45, -1});
  const std::pair<int, int> hits[] = {
      {-1, kPartNone},      {0, kPartLineUp},     {15, kPartLineUp},    {16, kPartPageUp},
      {91, kPartPageUp},    {92, kPartThumb},     {107, kPartThumb},    {108, kPartPageDown},
      {183, kPartPageDown}, {184, kPartLineDown}, {199, kPartLineDown}, {200, kPartNone}};
  for (const auto& [coord, part] : hits)
    EXPECT_EQ(HitTestScrollBarPart(l, coord), part) << coord;
  const ScrollBarState s{0, 99, 10, 45, -1};
  EXPECT_EQ(ScrollDragPosition(200, 16, s, 45, 0), 45);
  EXPECT_EQ(ScrollDragPosition(200, 16, s, 45, 38), 45 + 38 * 90 / 152);
  EXPECT_EQ(ScrollDragPosition(200, 16, s, 45, -1000), 0);
  EXPECT_EQ(ScrollDragPosition(200, 16, s, 45, 1000), 90);
}

TEST(SkinScrollBar, ScrollsAList) {
  GeneratedSkin skin;
  const QImage sprite =
      LoadImageFromPack(QStringLiteral("kiv_scrollbar.gif"), g_strSkinIndexPath, g_strSkinDataPath);
  ASSERT_EQ(sprite.size(), QSize(144, 48));
  QListWidget list;
  for (int i = 0; i < 100; ++i)
    list.addItem(QStringLiteral("第 %1 行").arg(i));
  list.resize(200, 200);
  CSkinScrollWnd* frame = CSkinScrollWnd::CreateSkinScrollFrame(&list, &sprite, true);
  ASSERT_NE(frame, nullptr);
  ShowActive(&list);
  CSkinScrollBar* bar = frame->VerticalBar();
  ASSERT_EQ(list.verticalScrollBar(), bar);
  EXPECT_EQ(bar->width(), 16);
  ASSERT_GT(bar->maximum(), 0);

  // The down arrow scrolls one step.
  const int bottom = bar->height() - 8;
  PressMouse(bar, QPoint(8, bottom));
  ReleaseMouse(bar, QPoint(8, bottom));
  EXPECT_EQ(bar->value(), 1);
  // Dragging the thumb to the end shows the last rows.
  const ScrollBarLayout l = bar->Layout();
  const QPoint thumb(8, l.thumbStart() + l.thumb / 2);
  MoveMouse(bar, thumb);
  PressMouse(bar, thumb);
  MoveMouse(bar, thumb + QPoint(0, bar->height()));
  ReleaseMouse(bar, thumb + QPoint(0, bar->height()));
  EXPECT_EQ(bar->value(), bar->maximum());
  ProcessEvents();
  EXPECT_TRUE(list.viewport()->rect().contains(list.visualItemRect(list.item(99))));
  EXPECT_FALSE(list.viewport()->rect().intersects(list.visualItemRect(list.item(0))));

  // The bar is drawn from the picture: the thumb now sits at the bottom, the track above it.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(bar, &leave);
  const QImage shot = bar->grab().toImage();
  const ScrollBarLayout end = bar->Layout();
  EXPECT_EQ(end.thumbEnd(), end.length - end.arrow);
  EXPECT_EQ(shot.pixel(8, end.thumbStart() + end.thumb / 2), sprite.pixel(2 * 16 + 8, 8));
  EXPECT_EQ(shot.pixel(8, end.arrow + 2), sprite.pixel(3 * 16 + 8, 8));
  SaveScreenshot(list.grab().toImage(), QStringLiteral("scrollbar-list"));
}
