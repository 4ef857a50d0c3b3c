/*
 * Gives the pane one top-level row for each person in the store who is not a visitor, and builds
 * its menu from the pane's state.
 */
#include "contactviews/panes/ColleagueList.h"

#include "ContactStore.h"
#include "contactviews/panes/OrganisationMenus.h"
#include "contactviews/panes/UserListDlg.h"
#include "contactviews/trees/ItemResync.h"

void ColleagueList::Fill() {
  const CContactStore& store = m_pane.Store();
  std::vector<const ContactInfo*> rows;
  rows.reserve(static_cast<std::size_t>(store.PersonCount()));
  for (int row = 0; row < store.PersonCount(); ++row) {
    const ContactInfo& person = store.PersonAt(row);
    if (!person.m_bIsVisitor) rows.push_back(&person);
  }
  // The null item stands for the root, so the rows compared are the top-level ones.
  ResyncItems(m_pane, HTREEITEM{}, ChildItems(m_pane, HTREEITEM{}), rows,
              [](const ContactInfo& person) { return person.m_strName; });
}

PaneMenu ColleagueList::Menu() {
  return OrganisationMenu(MenuStateOf(m_pane));
}
