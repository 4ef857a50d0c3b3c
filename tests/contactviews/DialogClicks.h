#pragma once
// Clicks on the elements of skinned dialogs and on the rows of their lists, as the user makes
// them.

#include "ExDialog.h"
#include "SkinTestSupport.h"
#include "contactviews/trees/UserListEx.h"

// A click on the element; the click itself runs from a posted message, which is delivered.
inline void ClickElement(CExDialog& dlg, const CExControl& element) {
  const QPoint at = element.ClientRect().center();
  MoveMouse(&dlg, at);
  PressMouse(&dlg, at);
  ReleaseMouse(&dlg, at);
  ProcessEvents();
}

// A click on the root row at the index; false when the row is not shown.
inline bool ClickRow(CUserListEx& tree, int index) {
  QRect row;
  if (!tree.GetItemRect(tree.Items().ChildAt(HTREEITEM{}, index), &row, false)) return false;
  PressMouse(tree.viewport(), row.center());
  ReleaseMouse(tree.viewport(), row.center());
  ProcessEvents();
  return true;
}
