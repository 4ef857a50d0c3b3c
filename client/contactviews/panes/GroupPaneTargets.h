#pragma once
// What the caret row of a group pane (contact groups, public groups) is: its group row's
// record and, on a member row, the member's record; and the menu state of the pane's
// selection. UI thread.

#include "ContactInfo.h"
#include "contactviews/panes/GroupPaneMenus.h"

class CUserListDlg;

struct CaretRows {
  ContactInfo* group = nullptr;   // the group row's record (also on a member row)
  ContactInfo* member = nullptr;  // the member row's record; null on a group row
};

CaretRows CaretRowsOf(CUserListDlg& pane);
// The state the group panes' menus are chosen by (the group's tips not blocked).
GroupPaneMenuState GroupPaneMenuStateOf(CUserListDlg& pane);
