/*
 * Keeps the whole department structure as id maps and creates tree rows from it only when they are
 * needed. Fill sorts departments and persons into the maps and inserts the top level;
 * BuildChildren later adds one level below an opened department. RevealPerson opens the path to a
 * person, while AppendPendingPersons collects persons from the maps without creating rows. Because
 * the maps hold ids, records are looked up in the store again at each use.
 */
#include "contactviews/panes/OrganisationList.h"

#include <algorithm>

#include "ContactListFunctions.h"
#include "ContactStore.h"
#include "contactviews/panes/OrganisationMenus.h"
#include "contactviews/panes/UserListDlg.h"
#include "contactviews/trees/TreeItems.h"

void OrganisationList::Fill() {
  const CContactStore& store = m_pane.Store();
  // All four maps describe one fill. A row handle kept from an earlier fill would send
  // RevealPerson to a row that no longer belongs to the tree.
  m_parents.clear();
  m_childDepartments.clear();
  m_departmentPersons.clear();
  m_departmentItems.clear();
  // Parents come before their children in the store; a parent met later (or never) leaves
  // the department at the top level, so a parent chain that loops cannot nest forever.
  std::vector<const ContactInfo*> topLevel;
  for (const ContactInfo& department : store.Departments()) {
    // A repeated department id is ignored; the first record with it decides the place in the tree.
    if (m_parents.count(department.m_nId) != 0) continue;
    // Only departments already placed count as parents. If the store gives 5 (parent 1), 1 (no
    // known parent) and 7 (parent 5), then 5 and 1 become top-level rows and 7 goes under 5.
    if (m_parents.count(department.m_nParentId) != 0) {
      m_parents.emplace(department.m_nId, department.m_nParentId);
      m_childDepartments[department.m_nParentId].push_back(department.m_nId);
    } else {
      m_parents.emplace(department.m_nId, std::nullopt);
      topLevel.push_back(&department);
    }
  }
  std::vector<const ContactInfo*> topPersons;
  for (int row = 0; row < store.PersonCount(); ++row) {
    const ContactInfo& person = store.PersonAt(row);
    if (m_parents.count(person.m_nParentId) != 0) {
      m_departmentPersons[person.m_nParentId].push_back(person.m_nId);
    } else {
      topPersons.push_back(&person);
    }
  }
  // Rows are inserted only after both loops, since InsertDepartment reads the finished maps to
  // decide whether a department has pending rows. Marking earlier would miss children met later.
  for (const ContactInfo* department : topLevel)
    InsertDepartment(HTREEITEM{}, *department);
  for (const ContactInfo* person : topPersons)
    InsertPerson(HTREEITEM{}, *person);
}

void OrganisationList::InsertDepartment(HTREEITEM parent, const ContactInfo& department) {
  CUserList& list = m_pane.List();
  const HTREEITEM item =
      list.InsertItem(parent, CTreeItems::kLast, PersonRowText(department), false);
  if (item == HTREEITEM{}) return;
  m_pane.AttachRecord(item, department);
  // Remembered so that RevealPerson can find the row by department id; a department has no entry
  // until its row exists.
  m_departmentItems.emplace(department.m_nId, item);
  if (m_childDepartments.count(department.m_nId) != 0 ||
      m_departmentPersons.count(department.m_nId) != 0)
    list.MarkChildrenPending(item);
}

void OrganisationList::InsertPerson(HTREEITEM parent, const ContactInfo& person) {
  const HTREEITEM item =
      m_pane.List().InsertItem(parent, CTreeItems::kLast, PersonRowText(person), true);
  if (item != HTREEITEM{}) m_pane.AttachRecord(item, person);
}

// Looks up each person's current row in the store and sorts by it, so the order follows presence
// now, not at the fill. Ids 11, 12 and 13 at rows 7, 2 and 5 come back as 12, 13, 11. A person no
// longer in the store is left out. The pointers refer to the store's own records, so use them
// before the store changes.
std::vector<const ContactInfo*> OrganisationList::PersonsOf(std::int32_t departmentId) const {
  std::vector<const ContactInfo*> persons;
  const auto ids = m_departmentPersons.find(departmentId);
  if (ids == m_departmentPersons.end()) return persons;
  const CContactStore& store = m_pane.Store();
  std::vector<int> rows;
  rows.reserve(ids->second.size());
  for (const std::int32_t id : ids->second) {
    const int row = store.PersonRow(id);
    if (row >= 0) rows.push_back(row);
  }
  std::sort(rows.begin(), rows.end());
  persons.reserve(rows.size());
  for (const int row : rows)
    persons.push_back(&store.PersonAt(row));
  return persons;
}

// Adds one level: sub-departments first, then persons. Each sub-department inserted here gets its
// own pending mark and waits for its own opening. Rows that are not departments are ignored.
void OrganisationList::BuildChildren(HTREEITEM item) {
  const ContactInfo* record = m_pane.List().GetItemContact(item);
  if (!record || record->m_nType != 1) return;
  const std::int32_t id = record->m_nId;
  const CContactStore& store = m_pane.Store();
  if (const auto departments = m_childDepartments.find(id);
      departments != m_childDepartments.end()) {
    for (const std::int32_t child : departments->second) {
      if (const ContactInfo* department = store.FindDepartment(child))
        InsertDepartment(item, *department);
    }
  }
  for (const ContactInfo* person : PersonsOf(id))
    InsertPerson(item, *person);
}

void OrganisationList::RevealPerson(std::int32_t id) {
  const CContactStore& store = m_pane.Store();
  const int row = store.PersonRow(id);
  if (row < 0) return;
  // The departments from the person's up to the top level, opened from the top down.
  std::vector<std::int32_t> chain;
  // Climbs until a top-level department, which has no parent value, or an id outside the tree. The
  // climb ends because Fill places a department only under one that was placed before it.
  for (std::optional<std::int32_t> department = store.PersonAt(row).m_nParentId;
       department.has_value();) {
    const auto place = m_parents.find(*department);
    if (place == m_parents.end()) break;
    chain.push_back(*department);
    department = place->second;
  }
  CUserList& list = m_pane.List();
  // The order matters: a department's row is created by building its parent. With the chain 7, 5,
  // department 5 is built first, which creates the row of 7, and then 7 is built to create the
  // person's row.
  for (auto department = chain.rbegin(); department != chain.rend(); ++department) {
    const auto item = m_departmentItems.find(*department);
    if (item == m_departmentItems.end()) return;
    list.BuildChildren(item->second);
  }
}

// Gathers the department's own persons, then those of each sub-department in turn, reading only
// the maps.
void OrganisationList::AppendPersonsBelow(std::int32_t departmentId,
                                          std::vector<const ContactInfo*>& persons) const {
  const std::vector<const ContactInfo*> own = PersonsOf(departmentId);
  persons.insert(persons.end(), own.begin(), own.end());
  const auto departments = m_childDepartments.find(departmentId);
  if (departments == m_childDepartments.end()) return;
  for (const std::int32_t child : departments->second)
    AppendPersonsBelow(child, persons);
}

void OrganisationList::AppendPendingPersons(HTREEITEM item,
                                            std::vector<const ContactInfo*>& persons) const {
  const CUserList& list = m_pane.List();
  // A department whose rows are already built adds nothing, so a caller that also walks the
  // existing rows does not get its persons twice. A pending one has no rows below it, so
  // everything under it is taken.
  if (!list.ChildrenPending(item)) return;
  const ContactInfo* record = list.GetItemContact(item);
  if (record && record->m_nType == 1) AppendPersonsBelow(record->m_nId, persons);
}

PaneMenu OrganisationList::Menu() {
  return OrganisationMenu(MenuStateOf(m_pane));
}
