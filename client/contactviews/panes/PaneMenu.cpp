/*
 * Walks a pane's menu table recursively, either to search it, to list its ids or to turn it into
 * an owner-drawn menu. The three walks share one rule: an item with entries in items is a sub-menu
 * and is descended into, and one without is a command, or a separator when its id is 0.
 */
#include "contactviews/panes/PaneMenu.h"

#include <map>
#include <utility>

#include "BCMenu.h"

namespace {

// The cells of the menu's image strip that the pane's commands show.
const std::map<UINT, int>& CommandIcons() {
  static const std::map<UINT, int> icons{{35001, 15}, {35002, 17}, {35003, 16}, {35007, 6},
                                         {35008, 18}, {35005, 9},  {35006, 8},  {35013, 26},
                                         {35031, 35}, {35051, 37}};
  return icons;
}
constexpr int kAvatarDisplayIcon = 36;
const QString kAvatarDisplayText = QStringLiteral("头像显示");

// Sub-menus have no command id, so their icon is keyed by the popup's address and chosen by its
// text; commands are keyed by id.
void Fill(BCMenu& target, const PaneMenu& items) {
  for (const PaneMenuItem& item : items) {
    if (!item.items.empty()) {
      BCMenu* popup = target.AppendODPopupMenu(item.text);
      if (item.text == kAvatarDisplayText) {
        target.MenuIconMap[reinterpret_cast<std::uintptr_t>(popup)] = kAvatarDisplayIcon;
      }
      Fill(*popup, item.items);
      // The flag greys the entry that opens the sub-menu; its items keep their own flags.
      popup->menuAction()->setEnabled(!item.greyed);
      continue;
    }
    const UINT flags = (item.greyed ? MF_GRAYED : 0) | (item.checked ? MF_CHECKED : 0) |
                       (item.id == 0 ? MF_SEPARATOR : 0);
    target.AppendODMenu(item.text, flags, item.id);
    const auto icon = CommandIcons().find(item.id);
    if (icon != CommandIcons().end()) target.MenuIconMap[item.id] = icon->second;
  }
}

const PaneMenuItem* Find(const PaneMenu& menu, UINT id) {
  for (const PaneMenuItem& item : menu) {
    if (item.items.empty()) {
      // Separators carry id 0, so a search for 0 finds nothing instead of the first separator.
      if (item.id == id && id != 0) return &item;
    } else if (const PaneMenuItem* found = Find(item.items, id)) {
      return found;
    }
  }
  return nullptr;
}

void Flatten(const PaneMenu& menu, std::vector<UINT>& ids) {
  for (const PaneMenuItem& item : menu) {
    if (item.items.empty()) {
      ids.push_back(item.id);
    } else {
      Flatten(item.items, ids);
    }
  }
}

}  // namespace

const PaneMenuItem* FindMenuCommand(const PaneMenu& menu, UINT id) {
  return Find(menu, id);
}

PaneMenuItem* FindMenuCommand(PaneMenu& menu, UINT id) {
  // Casting const away is sound because the caller's table is itself not const.
  return const_cast<PaneMenuItem*>(Find(std::as_const(menu), id));
}

std::vector<UINT> MenuCommandIds(const PaneMenu& menu) {
  std::vector<UINT> ids;
  Flatten(menu, ids);
  return ids;
}

std::unique_ptr<BCMenu> BuildSkinMenu(const PaneMenu& menu) {
  auto result = std::make_unique<BCMenu>();
  Fill(*result, menu);
  return result;
}
