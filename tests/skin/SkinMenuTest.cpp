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
  // The widest label fits its text rectangle (x 39 to w - 15) whole.
  const int widest = QFontMetrics(menu.font()).horizontalAdvance(QStringLiteral("查看详细资料"));
  EXPECT_GE(shot.width() - 15 - 39, widest);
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

namespace {

QStringList Texts(const QMenu& menu) {
  QStringList texts;
  for (const QAction* action : menu.actions())
    texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
  return texts;
}

// 打开 | 发送到 > (邮件, 桌面, 更多 > (打印)) | - | 删除
struct FileMenu {
  BCMenu menu;
  BCMenu* sendTo = nullptr;
  BCMenu* more = nullptr;
  FileMenu() {
    menu.AppendODMenu(QStringLiteral("打开"), 0, 101);
    sendTo = menu.AppendODPopupMenu(QStringLiteral("发送到"));
    sendTo->AppendODMenu(QStringLiteral("邮件"), 0, 201);
    sendTo->AppendODMenu(QStringLiteral("桌面"), MF_CHECKED, 202);
    more = sendTo->AppendODPopupMenu(QStringLiteral("更多"));
    more->AppendODMenu(QStringLiteral("打印"), 0, 301);
    menu.AppendODMenu(QString(), 0, 0);
    menu.AppendODMenu(QStringLiteral("删除(&D)"), 0, 102);
  }
};

}  // namespace

TEST(BCMenu, AppendODPopupMenuNestsOwnedMenus) {
  const int live = g_nLiveMenuCount;
  {
    FileMenu file;
    EXPECT_EQ(g_nLiveMenuCount, live + 3);
    EXPECT_EQ(Texts(file.menu), (QStringList{QStringLiteral("打开"), QStringLiteral("发送到"),
                                             QStringLiteral("-"), QStringLiteral("删除(&D)")}));
    EXPECT_EQ(file.menu.actions()[1]->menu(), file.sendTo);
    EXPECT_EQ(file.sendTo->actions()[2]->menu(), file.more);
    // Commands are found at any depth, in the menu that holds them.
    EXPECT_EQ(file.menu.FindCommandMenu(301), file.more);
    EXPECT_EQ(file.menu.FindCommandMenu(202), file.sendTo);
    EXPECT_EQ(file.menu.FindCommandMenu(102), &file.menu);
    EXPECT_EQ(file.menu.FindCommandMenu(999), nullptr);
    EXPECT_TRUE(file.menu.FindCommand(202)->isChecked());
    EXPECT_TRUE(file.menu.InsertODMenu(301, QStringLiteral("传真"), 0, 302));
    EXPECT_EQ(Texts(*file.more), (QStringList{QStringLiteral("传真"), QStringLiteral("打印")}));
  }
  EXPECT_EQ(g_nLiveMenuCount, live);  // the sub-menus went with their menu
}

TEST(BCMenu, GrayAllItemsGreysAnItemOrAWholeSubMenu) {
  FileMenu file;
  file.menu.GrayAllItems(1);  // the sub-menu's items, at every depth
  for (UINT id : {201u, 202u, 301u})
    EXPECT_FALSE(file.menu.FindCommand(id)->isEnabled()) << id;
  for (UINT id : {101u, 102u})
    EXPECT_TRUE(file.menu.FindCommand(id)->isEnabled()) << id;
  EXPECT_TRUE(file.menu.actions()[1]->isEnabled());  // the item that opens it stays
  file.menu.GrayAllItems(0);
  EXPECT_FALSE(file.menu.FindCommand(101)->isEnabled());
  EXPECT_TRUE(file.menu.FindCommand(102)->isEnabled());
  file.menu.GrayAllItems(9);  // no such position: nothing changes
  EXPECT_TRUE(file.menu.FindCommand(102)->isEnabled());
}

TEST(BCMenu, RemoveMenuByCommandOrPositionTakesSubMenusAlong) {
  const int live = g_nLiveMenuCount;
  FileMenu file;
  QPointer<BCMenu> sendTo = file.sendTo;
  QPointer<BCMenu> more = file.more;
  file.menu.MenuIconMap[reinterpret_cast<std::uintptr_t>(file.sendTo)] = 16;
  file.menu.MenuIconMap[101] = 17;

  // By command, in whichever menu holds it.
  EXPECT_TRUE(file.menu.RemoveMenu(202, 0));
  EXPECT_EQ(Texts(*file.sendTo), (QStringList{QStringLiteral("邮件"), QStringLiteral("更多")}));
  EXPECT_EQ(file.menu.FindCommand(202), nullptr);
  // A command no menu holds, a position past the end: false, nothing changes.
  EXPECT_FALSE(file.menu.RemoveMenu(999, 0));
  EXPECT_FALSE(file.menu.RemoveMenu(4, MF_BYPOSITION));
  EXPECT_EQ(file.menu.actions().size(), 4);

  // By position, an item that opens a sub-menu: the sub-menu and its own sub-menu go.
  EXPECT_TRUE(file.menu.RemoveMenu(1, MF_BYPOSITION));
  EXPECT_TRUE(sendTo.isNull());
  EXPECT_TRUE(more.isNull());
  EXPECT_EQ(g_nLiveMenuCount, live + 1);
  EXPECT_EQ(file.menu.FindCommand(301), nullptr);
  EXPECT_EQ(file.menu.MenuIconMap.size(), 1u);  // the sub-menu's icon entry went with it
  EXPECT_EQ(Texts(file.menu),
            (QStringList{QStringLiteral("打开"), QStringLiteral("-"), QStringLiteral("删除(&D)")}));
  // A separator by position, then a plain item by command.
  EXPECT_TRUE(file.menu.RemoveMenu(1, MF_BYPOSITION));
  EXPECT_TRUE(file.menu.RemoveMenu(101, 0));
  EXPECT_EQ(Texts(file.menu), QStringList{QStringLiteral("删除(&D)")});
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
