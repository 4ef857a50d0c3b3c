/*
 * Mirrors groups and their members into the rows of a contact list and owns the record behind each
 * row. The list gets a raw pointer while m_records holds the copy, so rows must come and go
 * through AddRow and DeleteRow, or through ShowAll's full reset, to keep the two in step.
 */
#include "contactviews/trees/GroupTreeView.h"

#include "ContactListFunctions.h"
#include "contactviews/trees/UserList.h"

CGroupTreeView::CGroupTreeView(CUserList& list) : m_list(list) {}

CGroupTreeView::~CGroupTreeView() = default;

HTREEITEM CGroupTreeView::AddRow(HTREEITEM parent, const ContactInfo& record, bool isPerson) {
  const QString text = isPerson ? PersonRowText(record) : record.m_strName;
  const HTREEITEM item = m_list.InsertItem(parent, CTreeItems::kLast, text, isPerson);
  auto owned = std::make_unique<ContactInfo>(record);
  m_list.SetItemContact(owned.get(), item);
  m_records[item] = std::move(owned);
  return item;
}

void CGroupTreeView::DeleteRow(HTREEITEM item) {
  for (HTREEITEM child = m_list.GetChildItem(item); child != HTREEITEM{};) {
    // The next sibling is read first, since the child's handle is dead once it is deleted.
    const HTREEITEM next = m_list.GetNextSiblingItem(child);
    DeleteRow(child);
    child = next;
  }
  // The row goes before its record, so the list does not hold a pointer to freed memory.
  m_list.DeleteItem(item);
  m_records.erase(item);
}

void CGroupTreeView::FillMembers(HTREEITEM groupItem, const GroupRows& rows) {
  for (HTREEITEM child = m_list.GetChildItem(groupItem); child != HTREEITEM{};) {
    const HTREEITEM next = m_list.GetNextSiblingItem(child);
    DeleteRow(child);
    child = next;
  }
  for (const ContactInfo& member : rows.members)
    AddRow(groupItem, member, true);
}

void CGroupTreeView::ShowAll(const std::vector<GroupRows>& groups) {
  m_list.DeleteAllItems();
  m_records.clear();
  for (const GroupRows& rows : groups)
    FillMembers(AddRow(HTREEITEM{}, rows.group, false), rows);
}

void CGroupTreeView::ShowGroup(const std::vector<GroupRows>& groups, std::int32_t id) {
  HTREEITEM item = m_list.FindItemByKey(HTREEITEM{}, id);
  const GroupRows* rows = nullptr;
  for (const GroupRows& candidate : groups)
    if (candidate.group.m_nId == id) rows = &candidate;
  if (rows == nullptr) {
    if (item != HTREEITEM{}) DeleteRow(item);
    return;
  }
  if (item == HTREEITEM{}) {
    item = AddRow(HTREEITEM{}, rows->group, false);
  } else {
    *m_records.at(item) = rows->group;
    m_list.SetItemText(item, rows->group.m_strName);
  }
  // Refilling empties the group for a moment, so its expanded state is read beforehand and set
  // again afterwards.
  const bool expanded = m_list.IsExpanded(item);
  FillMembers(item, *rows);
  if (expanded) m_list.Expand(item, true);
  m_list.InvalidateItem(item);
}
