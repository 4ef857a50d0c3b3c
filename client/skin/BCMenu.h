#pragma once
// The owner-drawn menu behind every context and tray menu: 30-pixel rows, a 30-pixel icon
// column whose icons are cells of the menu sprite (skin/kiv_menu.png, greyed items from
// skin/kiv_graymenu.png; 30 x 30 cells, ten to a row, cell 0 the check mark), the skin's
// menu colours and a 12-pixel font. Built over QMenu; a style paints the items.

#include <QImage>
#include <QMenu>
#include <QString>

#include <cstdint>
#include <map>

#include "Colorref.h"
#include "WinTypes.h"

// Item flags as the callers pass them.
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;

class BCMenu : public QMenu {
 public:
  explicit BCMenu(QWidget* parent = nullptr);
  ~BCMenu() override;

  // Appends an item (id 0: a separator whatever the flags). Greyed, disabled and checked
  // flags set the item's state.
  bool AppendODMenu(const QString& text, UINT flags, UINT id);
  // Inserts before the item at position (by position) or before the item with the command
  // id (in this menu or a sub-menu); -1 appends. False when no menu holds the command.
  bool InsertODMenu(int position, const QString& text, UINT flags, UINT id, int icon = -1);
  // Appends a new sub-menu under text; this menu owns it.
  BCMenu* AppendODPopupMenu(const QString& text);
  // Greys the item at position, or every item of the sub-menu it opens, recursively.
  void GrayAllItems(int position);
  // Removes the item at position (MF_BYPOSITION) or the item with the command id in whichever
  // menu holds it. An item that opens a sub-menu takes the sub-menu with it: its items, its
  // own sub-menus and its icon entry go. False when there is no such item.
  bool RemoveMenu(UINT position, UINT flags);
  // The action of a command id in this menu or its sub-menus, or null.
  QAction* FindCommand(UINT id) const;
  // The menu (this one or a sub-menu, depth first) that holds the command id, or null.
  BCMenu* FindCommandMenu(UINT id);

  // Icon cells by command id; a sub-menu item is keyed by its sub-menu's address.
  std::map<std::uintptr_t, int> MenuIconMap;

  static constexpr int kMaxItemWidth = 200;
  static constexpr int kRowHeight = 30;
  static constexpr int kSeparatorHeight = 3;
  static constexpr int kCheckMarkWidth = 14;  // added by the menu to every item's width

 private:
  QAction* MakeAction(const QString& text, UINT flags, UINT id);
  // The action of a command id in this menu itself, or null.
  QAction* OwnCommand(UINT id) const;
};

// Shows the menu with its top-left at (max(x + 3, 0), y) and waits until it closes. The
// chosen command is posted to the owner as WM_COMMAND (wParam the id) and returned; 0 when
// nothing was chosen.
UINT TrackSkinPopupMenu(int x, int y, QWidget* owner, BCMenu* menu);
// The same with the menu's top-left at (x, y) as given, for a caller that places the menu
// against its control itself.
UINT TrackSkinPopupMenuAt(int x, int y, QWidget* owner, BCMenu* menu);

// The item width from the text width: "(&X)" texts count 8 pixels less; plus 50, at most 200.
int MeasureMenuItemWidth(const QString& text, int textWidth);
// Each channel c becomes factor x (255 - c) + c for a factor in (0, 1]; others keep the colour.
COLORREF BlendTowardWhite(double factor, COLORREF color);
// The icon cell drawn for an item: the mapped cell, else 0 (check mark) when checked, else -1.
int MenuItemIconCell(const std::map<std::uintptr_t, int>& iconMap, std::uintptr_t key,
                     bool checked);
