#pragma once
// The public-groups pane's list (type 3): the user's public groups with their members
// (CPublicGroupList shown by CGroupTreeView), its menu by the user's and the member's levels,
// and its commands: open the group's conversation, its history, invite, quit, dismiss, remove
// a member, hand the master role over, revoke and grant administrator rights, and block or
// unblock the group's tips.

#include "contactviews/dialogs/PanePromptDialogs.h"
#include "contactviews/panes/ContactPaneList.h"
#include "contactviews/panes/PublicGroupList.h"
#include "contactviews/trees/GroupTreeView.h"

class CUserListDlg;

class PublicGroupPaneList final : public ContactPaneList {
 public:
  explicit PublicGroupPaneList(CUserListDlg& pane);

  void Fill() override;
  PaneMenu Menu() override;
  bool OnCommand(UINT id) override;
  void OpenGroup(const QString& name) override;
  bool ClearsBeforeFill() const override { return false; }
  // Files dropped on a group (or one of its members) go to the group's conversation.
  void SendFilesToGroup(HTREEITEM item, const DroppedFiles& dropped) override;

  CPublicGroupList& Groups() { return m_groups; }

 private:
  CUserListDlg& m_pane;
  PanePromptDialogs m_dialogs;
  CPublicGroupList m_groups;
  CGroupTreeView m_view;
};
