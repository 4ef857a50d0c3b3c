/*
 * Builds the main window's menus as plain MenuEntry trees and then turns such a tree into a
 * BCMenu. The table functions touch no window and hold no state, so each call reflects just its
 * arguments. FillSkinMenu walks a tree depth first and registers the icons beside the entries as
 * it goes.
 */
#include "MainMenus.h"

#include <cstdint>

#include "BCMenu.h"
#include "MainCommandIds.h"

namespace {

MenuEntry Item(const char16_t* text, UINT command, int icon = -1, bool checked = false) {
  return MenuEntry{QString::fromUtf16(text), command, icon, checked, {}};
}

MenuEntry Separator() {
  // The defaults make the separator: empty text, command 0, no icon, no children.
  return MenuEntry{};
}

MenuEntry SubMenu(const char16_t* text, std::vector<MenuEntry> children, int icon = -1) {
  return MenuEntry{QString::fromUtf16(text), 0, icon, false, std::move(children)};
}

}  // namespace

std::vector<MenuEntry> MainMenuEntries(const QString& programTitle) {
  using namespace MainCommand;
  std::vector<MenuEntry> help;
  // Without the help centre the sub-menu starts at the update check, so positions in it shift by
  // one; identify entries by command, not by index.
  if (programTitle != QStringView(kTitleWithoutHelpCentre))
    help.push_back(Item(u"帮助中心     F1", kHelpCentre, 10));
  help.push_back(Item(u"检查更新", kCheckUpdate));
  help.push_back(Separator());
  help.push_back(MenuEntry{QStringLiteral("关于%1").arg(programTitle), kAbout, 45, false, {}});
  return {
      SubMenu(u"工具",
              {Item(u"消息管理器", kMessageManager, 6), Item(u"消息盒子", kMessageBox, 27)}),
      SubMenu(u"设置",
              {Item(u"系统设置", kSystemSetup, 8), Item(u"个人资料设置", kPersonalSetup, 9)}),
      Separator(),
      SubMenu(u"帮助", std::move(help)),
      Separator(),
      Item(u"更改帐户", kChangeAccount),
      Item(u"登录更多帐户", kMoreAccounts),
      Item(u"退出", kExit),
  };
}

std::vector<MenuEntry> StatusMenuEntries() {
  using namespace MainCommand;
  return {Item(u"在线", kOnline, 2), Item(u"离开", kAway, 1), Item(u"离线", kOffline, 3)};
}

std::vector<MenuEntry> ViewMenuEntries(bool largeAvatars) {
  using namespace MainCommand;
  return {
      SubMenu(u"头像显示",
              {Item(u"大头像", kLargeAvatars, -1, largeAvatars),
               Item(u"小头像", kSmallAvatars, -1, !largeAvatars)},
              36),
      Separator(),
      Item(u"刷新联系人列表", kRefreshContacts),
  };
}

std::vector<MenuEntry> AvatarMenuEntries() {
  using namespace MainCommand;
  return {Item(u"个人资料设置", kPersonalSetupFromAvatar, 9),
          Item(u"系统设置", kSystemSetupFromAvatar, 8)};
}

void FillSkinMenu(BCMenu& menu, const std::vector<MenuEntry>& entries) {
  for (const MenuEntry& entry : entries) {
    // Children alone decide that a row is a sub-menu; its own command and check mark are then
    // ignored.
    if (!entry.children.empty()) {
      BCMenu* sub = menu.AppendODPopupMenu(entry.text);
      FillSkinMenu(*sub, entry.children);
      // A sub-menu has no command, so its icon is keyed by the address of its BCMenu, while plain
      // entries are keyed by command.
      if (entry.icon >= 0) menu.MenuIconMap[reinterpret_cast<std::uintptr_t>(sub)] = entry.icon;
      continue;
    }
    menu.AppendODMenu(entry.text, entry.checked ? MF_CHECKED : 0, entry.command);
    // Command 0 is kept out of the icon map because all separators share it. Icon 0 is a valid
    // cell, hence the test against -1 by sign.
    if (entry.command != 0 && entry.icon >= 0) menu.MenuIconMap[entry.command] = entry.icon;
  }
}
