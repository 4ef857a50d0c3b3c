#pragma once
// The contact-group pane's list (type 2): the user's contact groups with their members
// (CContactGroupList shown by CGroupTreeView), its menu and its commands on the caret row:
// remove a member, rename, delete and add members.

#include "contactviews/dialogs/PanePromptDialogs.h"
#include "contactviews/panes/ContactGroupList.h"
#include "contactviews/panes/ContactPaneList.h"
#include "contactviews/trees/GroupTreeView.h"

class CUserListDlg;

class ContactGroupPaneList final : public ContactPaneList {
 public:
  explicit ContactGroupPaneList(CUserListDlg& pane);

  void Fill() override;
  PaneMenu Menu() override;
  bool OnCommand(UINT id) override;
  bool ClearsBeforeFill() const override { return false; }
  DropTarget DropTargetOf(HTREEITEM item) const override;

  CContactGroupList& Groups() { return m_groups; }

 private:
  CUserListDlg& m_pane;
  PanePromptDialogs m_dialogs;
  CContactGroupList m_groups;
  CGroupTreeView m_view;
};
