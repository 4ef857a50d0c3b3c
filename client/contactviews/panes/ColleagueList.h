#pragma once
// The all-colleagues list (pane type 7): every person of the organisation, across its mail
// domains, one flat row each in presence order, labelled with the display name. A refill
// re-uses the rows it has. The menu is the organisation menu of a flat list: the group-send
// block for several rows, the person block for one person, the own item's menu.

#include "contactviews/panes/ContactPaneList.h"

class CUserListDlg;

class ColleagueList final : public ContactPaneList {
 public:
  explicit ColleagueList(CUserListDlg& pane) : m_pane(pane) {}

  void Fill() override;
  PaneMenu Menu() override;
  bool ClearsBeforeFill() const override { return false; }

 private:
  CUserListDlg& m_pane;
};
