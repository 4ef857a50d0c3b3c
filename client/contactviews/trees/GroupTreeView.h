#pragma once
// Shows a group pane's list (groups with their members, GroupRows) in a contact list: one
// top-level row per group labelled with its name, one person row per member with the person
// row text, each row with a copy of its record that this view owns. A change of one group
// touches that group's rows only; expanded groups stay expanded. UI thread.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "TreeItemWalk.h"
#include "contactviews/trees/GroupRows.h"

class CUserList;

class CGroupTreeView {
 public:
  explicit CGroupTreeView(CUserList& list);
  ~CGroupTreeView();
  CGroupTreeView(const CGroupTreeView&) = delete;
  CGroupTreeView& operator=(const CGroupTreeView&) = delete;

  // Every group anew (the list emptied first).
  void ShowAll(const std::vector<GroupRows>& groups);
  // The group of the id as the list now holds it: its rows made, refreshed or removed.
  void ShowGroup(const std::vector<GroupRows>& groups, std::int32_t id);

 private:
  HTREEITEM AddRow(HTREEITEM parent, const ContactInfo& record, bool isPerson);
  void DeleteRow(HTREEITEM item);
  void FillMembers(HTREEITEM groupItem, const GroupRows& rows);

  CUserList& m_list;
  std::unordered_map<HTREEITEM, std::unique_ptr<ContactInfo>> m_records;
};
