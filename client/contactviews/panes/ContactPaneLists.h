#pragma once
// The list of each contact pane, by its list type (and, in the organisation pane, its display
// mode): what fills it, its menus and commands.

#include <memory>

#include "contactviews/panes/ContactPaneList.h"

class CUserListDlg;

// The list of the pane's type and display mode; null for one without a list (the pane then
// stays empty and offers no menu).
std::unique_ptr<ContactPaneList> MakeContactPaneList(CUserListDlg& pane);
