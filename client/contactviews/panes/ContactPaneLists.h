#pragma once
// The list of each contact pane, by its list type (and, in the organisation pane, its display
// mode): what fills it, its menus and commands.

#include <QString>

#include <memory>

#include "contactviews/panes/ContactPaneList.h"

class CUserListDlg;

// The list of the pane's type and display mode; null for one without a list (the pane then
// stays empty and offers no menu). Also gives the pane's tree the line it shows while empty.
std::unique_ptr<ContactPaneList> MakeContactPaneList(CUserListDlg& pane);

// The line a pane of the list type shows while it holds no row; empty where
// the pane draws its own (the organisation pane without an organisation, the recent pane) or
// is never empty (the friend groups keep the default group, the visitor pane its source rows).
QString PaneEmptyText(int listType);
