// The owner-drawn menu and the popup menu dialog.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include "BCMenu.h"
#include "GeneratedSkin.h"
#include "MenuDlg.h"
#include "SkinFiles.h"
#include "SkinGlobals.h"
#include "SkinTestSupport.h"
#include "TestSupport.h"

namespace {

// Records the WM_COMMAND messages posted to it.
class CommandSink : public CWnd {
  DECLARE_MESSAGE_MAP()

 public:
  std::vector<WPARAM> commands;
  LRESULT OnCommand(WPARAM wParam, LPARAM) {
    commands.push_back(wParam);
    return 0;
  }
};

BEGIN_MESSAGE_MAP(CommandSink, CWnd)
ON_MESSAGE(WM_COMMAND, OnCommand)
END_MESSAGE_MAP()

}  // namespace

TEST(BCMenu, MeasureBlendAndIconRules) {
  EXPECT_EQ(MeasureMenuItemWidth(QStringLiteral("删除(&D)"), 60), 102);
  EXPECT_EQ(MeasureMenuItemWidth(QStringLiteral("删除"), 60), 110);
  EXPECT_EQ(MeasureMenuItemWidth(QStringLiteral("删除(&DD)"), 60), 110);  // not "(&X)"
  EXPECT_EQ(MeasureMenuItemWidth(QStringLiteral("很长的菜单项"), 400), 200);
  EXPECT_EQ(BlendTowardWhite(0.4, RGB(109, 109, 109)), RGB(167, 167, 167));
  EXPECT_EQ(BlendTowardWhite(0.0, RGB(1, 2, 3)), RGB(1, 2, 3));
  EXPECT_EQ(BlendTowardWhite(1.5, RGB(1, 2, 3)), RGB(1, 2, 3));
  const std::map<std::uintptr_t, int> icons = {{101, 17}};
  EXPECT_EQ(MenuItemIconCell(icons, 101, true), 17);  // a mapped icon replaces the check mark
  EXPECT_EQ(MenuItemIconCell(icons, 102, true), 0);
  EXPECT_EQ(MenuItemIconCell(icons, 102, false), -1);
}

TEST(BCMenu, OpensPaintsAndReturnsTheChosenItem) {
  GeneratedSkin skin;
  CommandSink owner;
  const int live = g_nLiveMenuCount;
  BCMenu menu;
  EXPECT_EQ(g_nLiveMenuCount, live + 1);
  menu.AppendODMenu(QStringLiteral("在线"), MF_CHECKED, 201);
  menu.AppendODMenu(QStringLiteral("离开"), 0, 202);
  menu.AppendODMenu(QString(), 0, 0);
  menu.AppendODMenu(QStringLiteral("发送文件(&F)"), 0, 203);
  menu.AppendODMenu(QStringLiteral("删除"), MF_GRAYED, 204);
  menu.MenuIconMap[202] = 1;
  menu.MenuIconMap[203] = 17;
  EXPECT_TRUE(menu.InsertODMenu(203, QStringLiteral("查看详细资料"), 0, 205));
  EXPECT_FALSE(menu.InsertODMenu(999, QStringLiteral("x"), 0, 206));

  QImage shot;
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(WaitUntil([&] { return menu.isVisible(); }));
    ProcessEvents();
    shot = menu.grab().toImage();
    // Down, down, past the separator to "查看详细资料", Enter.
    for (int key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      QApplication::sendEvent(&menu, &press);
    }
  });
  EXPECT_EQ(TrackSkinPopupMenu(-10, 50, &owner, &menu), 205u);
  EXPECT_EQ(menu.pos().x(), 0);
  ProcessEvents();
  EXPECT_EQ(owner.commands, std::vector<WPARAM>{205});

  ASSERT_FALSE(shot.isNull());
  SaveScreenshot(shot, QStringLiteral("menu"));
  // Rows of 30 pixels, a 3-pixel separator, a one-pixel clr15 frame around everything.
  EXPECT_EQ(shot.height(), 5 * 30 + 3);
  const QColor border = ColorFromRef(g_skinColors.qcolor[15]);
  EXPECT_EQ(QColor(shot.pixel(0, 10)), border);
  EXPECT_EQ(QColor(shot.pixel(shot.width() / 2, 0)), border);
  EXPECT_EQ(QColor(shot.pixel(shot.width() / 2, shot.height() - 1)), border);
  EXPECT_EQ(QColor(shot.pixel(15, 1)).isValid(), true);
  EXPECT_EQ(QColor(shot.pixel(31 + 2, 2)), ColorFromRef(g_skinColors.qcolor[3]));
  // The separator line in clr4 from x 37.
  EXPECT_EQ(QColor(shot.pixel(40, 61)), ColorFromRef(g_skinColors.qcolor[4]));
  EXPECT_EQ(QColor(shot.pixel(34, 61)), ColorFromRef(g_skinColors.qcolor[3]));
  // The checked first item shows the check mark: the icon cell is not plain clr16.
  bool marked = false;
  for (int x = 1; x < 31; ++x) {
    for (int y = 1; y < 30; ++y)
      marked |= QColor(shot.pixel(x, y)) != ColorFromRef(g_skinColors.qcolor[16]);
  }
  EXPECT_TRUE(marked);
}

TEST(MenuDlg, RowClickPostsTheCommandAndCloses) {
  GeneratedSkin skin;
  CommandSink owner;
  QPointer<CMenuDlg> dlg = new CMenuDlg;
  dlg->AddItem(301, QStringLiteral("截图"));
  dlg->AddItem(302, QStringLiteral("截图时隐藏当前窗口"));
  dlg->m_checked[302] = 1;
  dlg->m_pOwner = &owner;
  dlg->m_nX = 120;
  dlg->m_nY = 80;
  dlg->Create();
  ShowActive(dlg, QPoint(120, 80));
  EXPECT_EQ(dlg->height(), 60);
  EXPECT_EQ(g_pMenuDlg, dlg);
  const QImage shot = Grab(dlg);
  bool marked = false;
  for (int x = 2; x < 30; ++x) {
    for (int y = 32; y < 58; ++y)
      marked |= QColor(shot.pixel(x, y)) != ColorFromRef(g_skinColors.qcolor[16]);
  }
  EXPECT_TRUE(marked);
  MoveMouse(dlg, QPoint(60, 45));
  PressMouse(dlg, QPoint(60, 45));
  ReleaseMouse(dlg, QPoint(60, 45));
  EXPECT_TRUE(WaitUntil([&] { return dlg.isNull(); }));
  EXPECT_EQ(owner.commands, std::vector<WPARAM>{302});
}
