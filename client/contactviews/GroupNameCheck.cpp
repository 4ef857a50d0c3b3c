/*
 * Turns the caller's mode into a list type, finds the live pane of that type among the
 * application's widgets, collects the id and name of each top-level row of its tree, and leaves
 * the verdict to IsNameFree.
 */
#include "GroupNameCheck.h"

#include <QApplication>

#include <utility>
#include <vector>

#include "NameEntryModes.h"
#include "UserListDlg.h"

namespace {
constexpr int kContactGroupPane = 2;
constexpr int kOrganisationPane = 0;
}  // namespace

CUserListDlg* FindContactPane(int listType) {
  for (QWidget* widget : QApplication::allWidgets()) {
    auto* pane = dynamic_cast<CUserListDlg*>(widget);
    if (pane && pane->ListType() == listType) return pane;
  }
  return nullptr;
}

bool IsGroupNameUnique(const QString& name, bool isNew, std::int32_t id, int mode) {
  const int listType = mode == 1 ? kContactGroupPane : mode == 4 ? kOrganisationPane : -1;
  if (listType < 0) return true;
  CUserListDlg* pane = FindContactPane(listType);
  if (pane == nullptr) return true;
  const CUserList& list = pane->List();
  std::vector<std::pair<std::int32_t, QString>> groups;
  for (HTREEITEM item = list.GetRootItem(); item != HTREEITEM{};
       item = list.GetNextSiblingItem(item)) {
    if (const ContactInfo* record = list.GetItemContact(item)) {
      groups.emplace_back(record->m_nId, record->m_strName);
    } else {
      // A row without a contact record takes part too, under id -1 and with the text it displays.
      groups.emplace_back(-1, list.GetItemText(item));
    }
  }
  return IsNameFree(name, isNew, id, groups);
}
