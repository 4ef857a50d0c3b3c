// The main window's menus as tables: their entries per program title and avatar size, and the
// owner-drawn menus built from them with their icons and check marks.

#include <gtest/gtest.h>

#include <cstdint>

#include "BCMenu.h"
#include "MainCommandIds.h"
#include "MainMenus.h"

namespace {

using namespace MainCommand;

// "text#command@icon*" per entry (* checked), sub-menus in brackets, "-" for a separator.
QString Describe(const std::vector<MenuEntry>& entries) {
  QStringList parts;
  for (const MenuEntry& e : entries) {
    // An empty text alone marks a separator, and its other fields are not printed, so a command
    // set on one would go unnoticed here.
    if (e.text.isEmpty()) {
      parts << QStringLiteral("-");
      continue;
    }
    // The parts come in a fixed order: text 系统设置 with command 32817 and icon 8 gives
    // "系统设置#32817@8".
    QString part = e.text;
    if (e.command) part += QStringLiteral("#%1").arg(e.command);
    // Icon 0 would be printed, unlike command 0 above; only a negative icon counts as none.
    if (e.icon >= 0) part += QStringLiteral("@%1").arg(e.icon);
    if (e.checked) part += u'*';
    // The call on the children nests sub-menus to whatever depth they have.
    if (!e.children.empty()) part += QStringLiteral("[%1]").arg(Describe(e.children));
    parts << part;
  }
  return parts.join(u", ");
}

TEST(MainMenus, EntriesFollowTheTitleAndTheAvatarSize) {
  const QString tools = "工具[消息管理器#32814@6, 消息盒子#32815@27]";
  const QString settings = "设置[系统设置#32817@8, 个人资料设置#32818@9]";
  const QString tail = "-, 更改帐户#32993, 登录更多帐户#32992, 退出#32990";
  struct Case {
    const char* name;
    std::vector<MenuEntry> entries;
    QString expected;
  };
  const Case cases[] = {
      {"main", MainMenuEntries("Pelquardo"),
       tools + ", " + settings +
           ", -, 帮助[帮助中心     F1#32819@10, 检查更新#32821, -, 关于Pelquardo#32822@45], " +
           tail},
      // The product without a help centre; the about entry always names the title.
      {"main without help centre", MainMenuEntries("Tindrel"),
       tools + ", " + settings + ", -, 帮助[检查更新#32821, -, 关于Tindrel#32822@45], " + tail},
      {"status", StatusMenuEntries(), "在线#32777@2, 离开#32975@1, 离线#32998@3"},
      {"view, small avatars", ViewMenuEntries(false),
       "头像显示@36[大头像#34001, 小头像#34002*], -, 刷新联系人列表#34005"},
      {"view, large avatars", ViewMenuEntries(true),
       "头像显示@36[大头像#34001*, 小头像#34002], -, 刷新联系人列表#34005"},
      {"own avatar", AvatarMenuEntries(), "个人资料设置#32792@9, 系统设置#32793@8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Describe(c.entries), c.expected);
  }
}

TEST(MainMenus, TheSkinMenuCarriesTheEntriesIconsAndChecks) {
  BCMenu menu;
  FillSkinMenu(menu, ViewMenuEntries(true));
  const QList<QAction*> actions = menu.actions();
  ASSERT_EQ(actions.size(), 3);
  // The sub-menu has to be a BCMenu too, since its address is the key looked up below; the test
  // stops here if the cast gives null.
  auto* avatars = dynamic_cast<BCMenu*>(actions[0]->menu());
  ASSERT_TRUE(avatars);
  EXPECT_TRUE(actions[1]->isSeparator());
  // The sub-menu's icon is filed under the menu's own address, while the plain entries further
  // down are found by their command.
  EXPECT_EQ(menu.MenuIconMap.at(reinterpret_cast<std::uintptr_t>(avatars)), 36);
  ASSERT_TRUE(menu.FindCommand(kLargeAvatars) && menu.FindCommand(kSmallAvatars));
  EXPECT_TRUE(menu.FindCommand(kLargeAvatars)->isChecked());
  EXPECT_FALSE(menu.FindCommand(kSmallAvatars)->isChecked());
  // FindCommandMenu gives the menu that directly holds the command: the top one here, the help
  // sub-menu for kAbout below.
  EXPECT_EQ(menu.FindCommandMenu(kRefreshContacts), &menu);

  BCMenu main;
  FillSkinMenu(main, MainMenuEntries("Pelquardo"));
  BCMenu* help = main.FindCommandMenu(kAbout);
  ASSERT_TRUE(help);
  EXPECT_EQ(help->MenuIconMap.at(kAbout), 45);
  EXPECT_EQ(help->MenuIconMap.at(kHelpCentre), 10);
  // An entry without an icon must leave no key in the map; count is asked because at would throw.
  EXPECT_EQ(help->MenuIconMap.count(kCheckUpdate), 0u);
  EXPECT_EQ(main.FindCommandMenu(kMessageBox)->MenuIconMap.at(kMessageBox), 27);
}

}  // namespace
