#pragma once
// A contact pane's right-click menu as data: the items in order, each with its command id,
// text, greyed and checked flags, or a sub-menu. The menus are built as these tables from
// the pane's state (list type, item under the cursor, own presence, rights) and only then
// turned into an owner-drawn menu, so each menu is tested as a table.

#include <QString>

#include <memory>
#include <vector>

#include "WinTypes.h"

class BCMenu;

struct PaneMenuItem {
  UINT id = 0;  // 0: a separator, or a sub-menu when items is not empty
  QString text;
  bool greyed = false;
  bool checked = false;
  std::vector<PaneMenuItem> items;  // the sub-menu's items

  bool operator==(const PaneMenuItem&) const = default;
};

using PaneMenu = std::vector<PaneMenuItem>;

inline PaneMenuItem MenuCommand(UINT id, const QString& text, bool greyed = false,
                                bool checked = false) {
  return {id, text, greyed, checked, {}};
}
inline PaneMenuItem MenuSeparator() {
  return {};
}
inline PaneMenuItem MenuPopup(const QString& text, std::vector<PaneMenuItem> items) {
  return {0, text, false, false, std::move(items)};
}

// The item with the command id (searched in sub-menus too), or null.
const PaneMenuItem* FindMenuCommand(const PaneMenu& menu, UINT id);
PaneMenuItem* FindMenuCommand(PaneMenu& menu, UINT id);
// The command ids in order, sub-menus flattened in place, separators as 0.
std::vector<UINT> MenuCommandIds(const PaneMenu& menu);

// The owner-drawn menu of the table, with the icons of the commands that have one.
std::unique_ptr<BCMenu> BuildSkinMenu(const PaneMenu& menu);
