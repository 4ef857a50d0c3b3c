/*
 * Answers whether a group name is free by collecting id and name of the groups a live tree shows
 * and passing them to IsNameFree. The contact panes are searched among the application's widgets
 * at each call, while the address book's tree must have been registered before. Nothing is cached,
 * so the answer reflects the trees at the moment of the call.
 */
#include "contactviews/dialogs/GroupNameCheck.h"

#include <QApplication>
#include <QPointer>

#include <utility>
#include <vector>

#include "NameEntryModes.h"
#include "contactviews/panes/UserListDlg.h"
#include "contactviews/trees/DragTreeCtrl.h"

namespace {

constexpr int kContactGroupPane = 2;
constexpr int kOrganisationPane = 0;

// A QPointer turns null by itself when the tree is destroyed, so a tree that goes away without
// unregistering leaves no dangling pointer.
QPointer<CDragTreeCtrl>& AddressBookGroups() {
  static QPointer<CDragTreeCtrl> tree;
  return tree;
}

using Groups = std::vector<std::pair<std::int32_t, QString>>;

// The contact panes' groups: the id and name of their records (a row without one: no id).
Groups PaneGroups(const CUserList& list) {
  Groups groups;
  // Walks the top-level items only; the contacts below a group are not compared.
  for (HTREEITEM item = list.GetRootItem(); item != HTREEITEM{};
       item = list.GetNextSiblingItem(item)) {
    if (const ContactInfo* record = list.GetItemContact(item)) {
      groups.emplace_back(record->m_nId, record->m_strName);
    } else {
      groups.emplace_back(-1, list.GetItemText(item));
    }
  }
  return groups;
}

// The address book's groups: the item's text and its record's tag (a row without one: no id).
Groups AddressBookGroupNames(const CDragTreeCtrl& tree) {
  Groups groups;
  for (HTREEITEM item = tree.GetRootItem(); item != HTREEITEM{};
       item = tree.GetNextSiblingItem(item)) {
    // The item data is taken as an AddressBookItem pointer without a check, so a top-level item
    // must carry one or null.
    const auto* record = ItemDataAs<const AddressBookItem*>(tree.GetItemData(item));
    groups.emplace_back(record ? record->m_nTag : -1, tree.GetItemText(item));
  }
  return groups;
}

}  // namespace

CUserListDlg* FindContactPane(int listType) {
  // Hidden panes are found too. If several have the list type, the first one met is returned.
  for (QWidget* widget : QApplication::allWidgets()) {
    auto* pane = dynamic_cast<CUserListDlg*>(widget);
    if (pane && pane->ListType() == listType) return pane;
  }
  return nullptr;
}

void RegisterAddressBookGroups(CDragTreeCtrl* tree) {
  AddressBookGroups() = tree;
}

bool IsGroupNameUnique(const QString& name, bool isNew, std::int32_t id, int mode) {
  if (mode == 2) {
    const CDragTreeCtrl* tree = AddressBookGroups().data();
    return tree == nullptr || IsNameFree(name, isNew, id, AddressBookGroupNames(*tree));
  }
  // 0 is a real list type, so -1 marks a mode without a pane: mode 4 gives 0 and is checked, mode
  // 3 gives -1 and counts as free.
  const int listType = mode == 1 ? kContactGroupPane : mode == 4 ? kOrganisationPane : -1;
  if (listType < 0) return true;
  CUserListDlg* pane = FindContactPane(listType);
  return pane == nullptr || IsNameFree(name, isNew, id, PaneGroups(pane->List()));
}
