#pragma once
// The main window's menus as tables: the main menu (the button at the bottom left), the
// status menu (the button beside the own name), the view menu (the arrow on the visitor tab)
// and the menu of a right click on the own avatar. What a menu holds, in which order, with which icon of the menu sprite and which check
// mark, follows from the program title and the settings given; FillSkinMenu builds the
// owner-drawn menu of a table. The chosen command goes to the main window (MainCommandIds.h).

#include <QString>

#include <vector>

#include "WinTypes.h"

class BCMenu;

struct MenuEntry {
  QString text;      // empty: a separator
  UINT command = 0;  // 0 for a separator and for an entry that opens a sub-menu
  int icon = -1;     // cell of the menu sprite; -1 none
  bool checked = false;
  std::vector<MenuEntry> children;  // not empty: the entry opens this sub-menu

  bool operator==(const MenuEntry&) const = default;
};

// The title whose product has no help centre.
inline constexpr char16_t kTitleWithoutHelpCentre[] = u"Tindrel";

// 工具 ▸, 设置 ▸, separator, 帮助 ▸ (帮助中心 unless the title has none, 检查更新, separator,
// "关于" and the title), separator, 更改帐户, 登录更多帐户, 退出.
std::vector<MenuEntry> MainMenuEntries(const QString& programTitle);
// 在线, 离开, 离线.
std::vector<MenuEntry> StatusMenuEntries();
// 头像显示 ▸ (大头像, 小头像, the current size checked), separator, 刷新联系人列表.
std::vector<MenuEntry> ViewMenuEntries(bool largeAvatars);

// 个人资料设置, 系统设置.
std::vector<MenuEntry> AvatarMenuEntries();

// Appends the entries to the menu, sub-menus with their own entries and icons.
void FillSkinMenu(BCMenu& menu, const std::vector<MenuEntry>& entries);
