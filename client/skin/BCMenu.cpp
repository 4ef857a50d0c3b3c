/*
 * Builds popup menus from command ids and flags and paints their rows from the skin. Each item is
 * a QAction holding its id as data, or a sub-menu that is itself a BCMenu, so searches by id go
 * down through the tree. One shared style object measures and draws the rows of all these menus;
 * it finds the action behind a row by its geometry, then its icon through the menu's MenuIconMap.
 * The Track functions run a menu, return the chosen id and post it to an owner that is a CWnd.
 */
#include "BCMenu.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include "AccessKeyText.h"
#include "AppPaths.h"
#include "SharedFonts.h"
#include "SkinFiles.h"
#include "SkinGlobals.h"
#include "UiThread.h"
#include "Wnd.h"

namespace {

QFont MenuFont() {
  return MakeSkinFont(12, 400, false, QStringLiteral("宋体"));
}

// Both pictures are loaded at the first call, whichever is asked for, and kept from then on.
const QImage& MenuSprite(bool gray) {
  static const QImage normal(AppPaths::ProgramPath(QStringLiteral("skin/kiv_menu.png")));
  static const QImage grayed(AppPaths::ProgramPath(QStringLiteral("skin/kiv_graymenu.png")));
  return gray ? grayed : normal;
}

// The key into MenuIconMap: the address of the sub-menu for an item that opens one, the command id
// for the others. Code that fills or clears the map must use the same rule.
std::uintptr_t ItemKey(const QAction* action) {
  if (action->menu()) return reinterpret_cast<std::uintptr_t>(action->menu());
  return action->data().toUInt();
}

QColor SkinColor(int index) {
  return ColorFromRef(g_skinColors.qcolor[index]);
}

// Paints the items of every BCMenu.
class SkinMenuStyle : public QProxyStyle {
 public:
  SkinMenuStyle() : QProxyStyle(QStringLiteral("Fusion")) {}

  // With all margins at zero the rows reach the panel's edges, and PaintItem leaves the one-pixel
  // border itself.
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    switch (metric) {
      case PM_MenuPanelWidth:
      case PM_MenuHMargin:
      case PM_MenuVMargin:
      case PM_MenuDesktopFrameWidth:
        return 0;
      case PM_SmallIconSize:
        return 0;
      default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
  }

  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override {
    if (type != CT_MenuItem) return QProxyStyle::sizeFromContents(type, option, size, widget);
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (!item || item->menuItemType == QStyleOptionMenuItem::Separator) {
      return QSize(1, BCMenu::kSeparatorHeight);  // an empty size would hide the row
    }
    // The whole label is measured as it stands, markers and any tab included. The limit in
    // MeasureMenuItemWidth applies before the check mark's width is added.
    const int textWidth = QFontMetrics(MenuFont()).horizontalAdvance(item->text);
    // The menu adds the width of a check mark to what an owner-drawn item measures, as the
    // Windows menus that the item rules were made for do; without it the widest label would
    // lose its end to the ellipsis.
    return QSize(MeasureMenuItemWidth(item->text, textWidth) + BCMenu::kCheckMarkWidth,
                 BCMenu::kRowHeight);
  }

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    if (element == PE_FrameMenu || element == PE_PanelMenu) {
      painter->fillRect(option->rect, SkinColor(15));
      return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
  }

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    if (element == CE_MenuEmptyArea) {
      painter->fillRect(option->rect, SkinColor(15));
      return;
    }
    // Rows of menus that are not a BCMenu have no MenuIconMap and are left to the base style.
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    const auto* menu = dynamic_cast<const BCMenu*>(widget);
    if (element != CE_MenuItem || !item || !menu) {
      QProxyStyle::drawControl(element, option, painter, widget);
      return;
    }
    PaintItem(*item, *menu, painter);
  }

 private:
  static void PaintItem(const QStyleOptionMenuItem& item, const BCMenu& menu, QPainter* dc) {
    const QRect r = item.rect;
    const int w = r.width();
    const int h = r.height();
    const bool grayed = !(item.state & State_Enabled);
    // A grayed row does not show the highlight even while the pointer is on it.
    const bool selected = (item.state & State_Selected) && !grayed;
    // Composed in a buffer and copied in one block.
    QImage cell(w, h, QImage::Format_RGB32);
    QPainter p(&cell);
    p.fillRect(0, 0, w, h, SkinColor(15));
    if (item.menuItemType == QStyleOptionMenuItem::Separator) {
      // A QRect made from two points includes both corners: the icon column covers 1 to 30, the
      // content 31 to w - 2, and the separator's line is inset from 37 to w - 7.
      p.fillRect(QRect(QPoint(1, 0), QPoint(30, h - 1)), SkinColor(16));
      p.fillRect(QRect(QPoint(31, 0), QPoint(w - 2, h - 1)), SkinColor(3));
      p.fillRect(QRect(QPoint(37, 1), QPoint(w - 7, h - 2)), SkinColor(4));
    } else {
      const QList<QAction*> actions = menu.actions();
      const QAction* action = nullptr;
      for (QAction* a : actions) {
        // The style option does not name its action, so it is found by its place in the menu.
        // Without a match the row gets no icon and counts as neither first nor last.
        if (menu.actionGeometry(a) == r) action = a;
      }
      const bool first = !actions.isEmpty() && action == actions.first();
      const bool last = !actions.isEmpty() && action == actions.last();
      // The first row leaves its top pixel line and the last row its bottom one in the background
      // colour, which closes the border around the menu.
      const int top = first ? 1 : 0;
      const int bottom = last ? h - 2 : h - 1;
      p.fillRect(QRect(QPoint(1, top), QPoint(30, bottom)), SkinColor(16));
      const QRect content(QPoint(31, top), QPoint(w - 2, bottom));
      p.fillRect(content, SkinColor(3));
      // The highlight covers the content only; the icon column keeps its colour.
      if (selected) p.fillRect(content, SkinColor(14));
      const bool checked = item.checked;
      const int cellNo = action ? MenuItemIconCell(menu.MenuIconMap, ItemKey(action), checked) : -1;
      const QImage& sprite = MenuSprite(grayed);
      if (cellNo >= 0 && !sprite.isNull()) {
        // The picture holds cells of 30 by 30, ten to a row: cell 23 is column 3 of row 2, taken
        // from (90, 60).
        p.drawImage(QRect(1, 0, 30, 30), sprite,
                    QRect((cellNo % 10) * 30, (cellNo / 10) * 30, 30, 30));
      }
      if (!item.text.isEmpty()) {
        p.setFont(MenuFont());
        // For a grayed row each channel becomes 0.4 * (255 - 109) + 109 = 167.4, cut to 167.
        const QColor textColor =
            grayed ? ColorFromRef(BlendTowardWhite(0.4, RefFromColor(QColor(109, 109, 109))))
                   : QColor(46, 42, 41);
        p.setPen(textColor);
        QRect textRect(QPoint(39, 1), QPoint(w - 15, h - 2));
        QString label = item.text;
        QString accelerator;
        const int tab = label.indexOf(u'\t');
        // The label ends at the first tab and the accelerator starts after the last. Shortcuts set
        // off by spaces, as in the search box's menu, stay part of the label.
        if (tab >= 0) {
          accelerator = label.mid(label.lastIndexOf(u'\t') + 1);
          label = label.left(tab);
          textRect.setRight(w - 31);
        }
        // "&" underlines the access key; a label too wide ends in an ellipsis.
        p.drawText(textRect,
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic,
                   ElideAccessKeyText(label, p.fontMetrics(), textRect.width()));
        if (!accelerator.isEmpty()) {
          p.drawText(textRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, accelerator);
        }
        // An entry that opens a sub-menu ends in a small arrow in the right margin.
        if (item.menuItemType == QStyleOptionMenuItem::SubMenu) {
          // The arrow spans w - 11 to w - 7, clear of the text, which ends at w - 15 or earlier.
          const int x = w - 11;
          const int y = h / 2;
          p.setRenderHint(QPainter::Antialiasing, false);
          p.setBrush(textColor);
          p.drawPolygon(QPolygon({QPoint(x, y - 4), QPoint(x + 4, y), QPoint(x, y + 4)}));
        }
      }
    }
    // Painting on the cell has to be finished before the cell is drawn elsewhere.
    p.end();
    dc->drawImage(r.topLeft(), cell);
  }
};

SkinMenuStyle* MenuStyle() {
  static SkinMenuStyle* style = [] {
    auto* s = new SkinMenuStyle;
    // QWidget::setStyle does not take ownership, so the application object owns the style that all
    // menus share. It must exist before the first menu is made.
    s->setParent(qApp);
    return s;
  }();
  return style;
}

}  // namespace

BCMenu::BCMenu(QWidget* parent) : QMenu(parent) {
  setStyle(MenuStyle());
  setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
  setFont(MenuFont());
  // Otherwise Qt would hide separators at the ends and merge neighbouring ones.
  setSeparatorsCollapsible(false);
  // Called only to load the pictures now and not during the first painting.
  MenuSprite(false);
  PQ_ASSERT_UI_THREAD();
  ++g_nLiveMenuCount;
}

BCMenu::~BCMenu() {
  PQ_ASSERT_UI_THREAD();
  if (g_nLiveMenuCount > 0) --g_nLiveMenuCount;
}

QAction* BCMenu::MakeAction(const QString& text, UINT flags, UINT id) {
  auto* action = new QAction(text, this);
  // Id 0 makes a separator whatever the flags say, which leaves 0 free to mean "nothing chosen" in
  // TrackSkinPopupMenuAt. The action belongs to the menu it is made on, and RemoveMenu goes by
  // that.
  if (id == 0 || (flags & MF_SEPARATOR)) {
    action->setSeparator(true);
    return action;
  }
  action->setData(static_cast<uint>(id));
  action->setEnabled(!(flags & (MF_GRAYED | MF_DISABLED)));
  if (flags & MF_CHECKED) {
    action->setCheckable(true);
    action->setChecked(true);
  }
  return action;
}

bool BCMenu::AppendODMenu(const QString& text, UINT flags, UINT id) {
  addAction(MakeAction(text, flags, id));
  return true;
}

QAction* BCMenu::OwnCommand(UINT id) const {
  for (QAction* action : actions()) {
    if (!action->menu() && !action->isSeparator() && action->data().toUInt() == id) return action;
  }
  return nullptr;
}

// Searches depth first in item order and returns the menu that directly holds the command; with
// duplicate ids the first one met wins. Items that open a sub-menu do not match themselves.
BCMenu* BCMenu::FindCommandMenu(UINT id) {
  for (QAction* action : actions()) {
    if (auto* sub = dynamic_cast<BCMenu*>(action->menu())) {
      if (BCMenu* found = sub->FindCommandMenu(id)) return found;
    } else if (!action->isSeparator() && action->data().toUInt() == id) {
      return this;
    }
  }
  return nullptr;
}

QAction* BCMenu::FindCommand(UINT id) const {
  BCMenu* holder = const_cast<BCMenu*>(this)->FindCommandMenu(id);
  return holder ? holder->OwnCommand(id) : nullptr;
}

bool BCMenu::InsertODMenu(int position, const QString& text, UINT flags, UINT id, int) {
  // The position has three meanings: -1 appends, with MF_BYPOSITION it is an index (one past the
  // end appends too), and otherwise it is the id of the command to insert before, in whichever
  // sub-menu holds it.
  if (position == -1) return AppendODMenu(text, flags, id);
  if (flags & MF_BYPOSITION) {
    const QList<QAction*> list = actions();
    QAction* before = position >= 0 && position < list.size() ? list[position] : nullptr;
    insertAction(before, MakeAction(text, flags, id));
    return true;
  }
  BCMenu* holder = FindCommandMenu(UINT(position));
  if (!holder) return false;
  // The action is made on the holder, not on this menu, so that it is owned where it is shown.
  holder->insertAction(holder->OwnCommand(UINT(position)), holder->MakeAction(text, flags, id));
  return true;
}

bool BCMenu::RemoveMenu(UINT position, UINT flags) {
  BCMenu* holder = this;
  QAction* item = nullptr;
  if (flags & MF_BYPOSITION) {
    const QList<QAction*> list = actions();
    if (position >= UINT(list.size())) return false;
    item = list[qsizetype(position)];
  } else {
    holder = FindCommandMenu(position);
    if (!holder) return false;
    item = holder->OwnCommand(position);
  }
  holder->removeAction(item);
  if (auto* sub = dynamic_cast<BCMenu*>(item->menu())) {
    // The map is keyed by address, so the entry has to go with the sub-menu; a later one created
    // at the same address would otherwise take over its icon.
    holder->MenuIconMap.erase(reinterpret_cast<std::uintptr_t>(sub));
    // Its items and its own sub-menus are its children; its item action is its own too.
    delete sub;
  } else if (item->parent() == holder) {
    // Only an action owned by this menu is deleted; one owned elsewhere is just taken out.
    delete item;
  }
  return true;
}

BCMenu* BCMenu::AppendODPopupMenu(const QString& text) {
  // The sub-menu is a child of this menu and is destroyed with it unless RemoveMenu deletes it
  // earlier.
  auto* sub = new BCMenu(this);
  sub->setTitle(text);
  addMenu(sub);
  return sub;
}

void BCMenu::GrayAllItems(int position) {
  const QList<QAction*> list = actions();
  if (position < 0 || position >= list.size()) return;
  // A sub-menu's own row stays enabled, so it can still be opened; the items inside are grayed at
  // every depth.
  if (auto* sub = dynamic_cast<BCMenu*>(list[position]->menu())) {
    for (int i = 0; i < sub->actions().size(); ++i)
      sub->GrayAllItems(i);
  } else {
    list[position]->setEnabled(false);
  }
}

UINT TrackSkinPopupMenu(int x, int y, QWidget* owner, BCMenu* menu) {
  // Opens 3 pixels to the right of x, but not left of 0: 100 gives 103, and -10 gives 0.
  return TrackSkinPopupMenuAt(std::max(x + 3, 0), y, owner, menu);
}

UINT TrackSkinPopupMenuAt(int x, int y, QWidget* owner, BCMenu* menu) {
  if (!menu) return 0;
  // Blocks until the menu closes and gives null when nothing was chosen.
  QAction* chosen = menu->exec(QPoint(x, y));
  const UINT id = chosen && !chosen->menu() ? chosen->data().toUInt() : 0;
  if (id != 0) {
    // Posted, so the owner handles it after this call has returned. The id is returned as well,
    // and a caller with a CWnd owner should act on only one of the two.
    if (auto* wnd = dynamic_cast<CWnd*>(owner)) wnd->PostMessage(WM_COMMAND, id, 0);
  }
  return id;
}

int MeasureMenuItemWidth(const QString& text, int textWidth) {
  int adjust = 0;
  const qsizetype open = text.lastIndexOf(u'(');
  const qsizetype amp = text.lastIndexOf(u'&');
  const qsizetype close = text.lastIndexOf(u')');
  // Matches a single access key in brackets. In "复制(&C)" the positions are 2, 3 and 5, so a text
  // width of 60 gives 60 - 8 + 50 = 102, subject to the limit.
  if (open >= 0 && amp == open + 1 && close == amp + 2) adjust = -8;
  return std::min(textWidth + adjust + 50, BCMenu::kMaxItemWidth);
}

COLORREF BlendTowardWhite(double factor, COLORREF color) {
  // Written as a negation so that a NaN also returns the colour unchanged. A factor of 1 gives
  // white, and fractions are cut off.
  if (!(factor > 0.0 && factor <= 1.0)) return color;
  auto blend = [factor](int c) { return static_cast<int>(factor * (255 - c) + c); };
  return RGB(blend(GetRValue(color)), blend(GetGValue(color)), blend(GetBValue(color)));
}

int MenuItemIconCell(const std::map<std::uintptr_t, int>& iconMap, std::uintptr_t key,
                     bool checked) {
  const auto found = iconMap.find(key);
  // An icon from the map wins over the check mark, which is cell 0; -1 means no picture.
  if (found != iconMap.end()) return found->second;
  return checked ? 0 : -1;
}
