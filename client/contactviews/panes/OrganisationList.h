#pragma once
// The organisation list (pane type 0, organisation structure): the departments of the
// contact table as a tree, parents before children, and under each department its persons in
// presence order. A department whose parent is unknown is a top-level row; a person whose
// department is unknown is a top-level row after the departments. The rows are built from
// the store at every refresh, so the pane is filled after a restart too.

#include <unordered_map>

#include "contactviews/panes/ContactPaneList.h"

class CUserListDlg;

class OrganisationList final : public ContactPaneList {
 public:
  explicit OrganisationList(CUserListDlg& pane) : m_pane(pane) {}

  void Fill() override;
  PaneMenu Menu() override;

 private:
  CUserListDlg& m_pane;
};
