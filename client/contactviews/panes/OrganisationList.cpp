#include "contactviews/panes/OrganisationList.h"

#include "ContactListFunctions.h"
#include "ContactStore.h"
#include "contactviews/panes/OrganisationMenus.h"
#include "contactviews/panes/UserListDlg.h"
#include "contactviews/trees/TreeItems.h"

void OrganisationList::Fill() {
  const CContactStore& store = m_pane.Store();
  CUserList& list = m_pane.List();
  std::unordered_map<std::int32_t, HTREEITEM> departments;
  // Parents come before their children in the store; a parent met later (or never) leaves
  // the department at the top level, so a parent chain that loops cannot nest forever.
  for (const ContactInfo& department : store.Departments()) {
    if (departments.count(department.m_nId) != 0) continue;
    const auto parent = departments.find(department.m_nParentId);
    const HTREEITEM parentItem = parent == departments.end() ? HTREEITEM{} : parent->second;
    const HTREEITEM item =
        list.InsertItem(parentItem, CTreeItems::kLast, PersonRowText(department), false);
    if (item == HTREEITEM{}) continue;
    m_pane.AttachRecord(item, department);
    departments.emplace(department.m_nId, item);
  }
  for (int row = 0; row < store.PersonCount(); ++row) {
    const ContactInfo& person = store.PersonAt(row);
    const auto department = departments.find(person.m_nParentId);
    const HTREEITEM parent = department == departments.end() ? HTREEITEM{} : department->second;
    const HTREEITEM item = list.InsertItem(parent, CTreeItems::kLast, PersonRowText(person), true);
    if (item != HTREEITEM{}) m_pane.AttachRecord(item, person);
  }
}

PaneMenu OrganisationList::Menu() {
  return OrganisationMenu(MenuStateOf(m_pane));
}
