#include "RoleColours.h"

#include "Colorref.h"
#include "SkinFiles.h"

namespace {

// A colour of the skin's table, or the default while the table is not loaded (all zero).
COLORREF SkinOr(int index, COLORREF loadedDefault) {
  const COLORREF skin = g_skinColors.qcolor[index];
  return skin != 0 ? skin : loadedDefault;
}

}  // namespace

COLORREF SelectedRowColour() {
  return SkinOr(1, RGB(209, 229, 255));
}

COLORREF HotRowColour() {
  return SkinOr(2, RGB(232, 242, 255));
}

COLORREF LinkColour() {
  return SkinOr(17, RGB(0, 106, 180));
}
