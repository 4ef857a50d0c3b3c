/*
 * Renders the lists and compares pixels of the result with the skin's selection and hover colours.
 * Row-based trees are made by a table of factories and share one loop, while the picture grid is
 * checked separately. In both parts one item is selected, the mouse is moved over another, and the
 * viewport is grabbed. The skin has to be set up first, because the expected colours are read from
 * it.
 */
#include <gtest/gtest.h>

#include <QMouseEvent>

#include <functional>
#include <memory>

#include "Colorref.h"
#include "ContactViewsTestSupport.h"
#include "GeneratedSkin.h"
#include "RoleColours.h"
#include "SkinFiles.h"
#include "TestSupport.h"
#include "contactviews/trees/TreeCtrlEx.h"
#include "contactviews/trees/UserHeadList.h"
#include "contactviews/trees/UserList.h"

namespace {

// Every list marks its selected row in the skin's one selection colour and the row under the
// mouse in a lighter shade of it; the other rows stay white.
TEST(RoleColours, EveryListSelectsInTheSkinsColourAndHoversLighter) {
  GeneratedSkin skin;
  const QColor selected = ColorFromRef(g_skinColors.qcolor[1]);
  const QColor hot = ColorFromRef(HotRowColour());
  ASSERT_EQ(ColorFromRef(SelectedRowColour()), selected);
  ASSERT_EQ(hot, ColorFromRef(g_skinColors.qcolor[2]));
  // Without a visible gap between the two shades, the pixel checks below could not tell a hovered
  // row from a selected one.
  ASSERT_GT(hot.lightness(), selected.lightness() + 5);

  struct Case {
    const char* name;
    std::function<std::unique_ptr<COwnerDrawTree>()> make;
  };
  const Case cases[] = {
      {"organisation and dialog trees", [] { return std::make_unique<CTreeCtrlEx>(); }},
      {"group and recent lists", [] { return std::make_unique<CUserList>(); }},
  };
  for (const Case& c : cases) {
    std::unique_ptr<COwnerDrawTree> tree = c.make();
    tree->m_bHotTrack = true;
    tree->resize(240, 160);
    HTREEITEM rows[3];
    for (int i = 0; i < 3; ++i)
      rows[i] = tree->InsertTreeItem(HTREEITEM{}, CTreeItems::kLast, QStringLiteral("row"), 30);
    tree->show();
    tree->SelectItem(rows[0]);
    QRect rects[3];
    for (int i = 0; i < 3; ++i)
      ASSERT_TRUE(tree->GetItemRect(rows[i], &rects[i], false)) << c.name;
    // Row 0 is selected, row 1 is under the mouse and row 2 is neither, so one picture covers all
    // three states.
    SendMouse(tree.get(), QEvent::MouseMove, rects[1].center(), Qt::NoButton);
    ASSERT_EQ(tree->HotItem(), rows[1]) << c.name;
    const QImage shot = tree->viewport()->grab().toImage();
    // Samples at half height, 4 pixels in from the right edge, to stay clear of the short text
    // "row" and read the background.
    const auto at = [&](int row) {
      return shot.pixelColor(rects[row].right() - 4, rects[row].center().y());
    };
    EXPECT_EQ(at(0), selected) << c.name;
    EXPECT_EQ(at(1), hot) << c.name;
    EXPECT_EQ(at(2), QColor(Qt::white)) << c.name;
  }

  // The picture grid: the selected cell and the hot one.
  CUserHeadList grid;
  QImage picture(48, 48, QImage::Format_ARGB32);
  picture.fill(kAvatarColour);
  grid.SetPictures({picture, picture, picture},
                   {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 3);
  grid.resize(3 * 66, 70);
  grid.show();
  SendMouse(&grid, QEvent::MouseButtonPress, grid.CellRect(0, 0).center(), Qt::LeftButton);
  SendMouse(&grid, QEvent::MouseMove, grid.CellRect(1, 0).center(), Qt::NoButton);
  const QImage cells = grid.viewport()->grab().toImage();
  // Cutting 56 pixels from the right and bottom leaves only the top left corner of the cell, so
  // the search looks at its margin rather than at the picture in the middle.
  EXPECT_TRUE(HasColour(cells, grid.CellRect(0, 0).adjusted(0, 0, -56, -56), selected, 0));
  EXPECT_TRUE(HasColour(cells, grid.CellRect(1, 0).adjusted(0, 0, -56, -56), hot, 0));
}

}  // namespace
