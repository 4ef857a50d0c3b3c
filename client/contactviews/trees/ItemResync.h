#pragma once
// The refill of a pane's list in place: the children of a parent (or the top level) are made
// to show exactly the wanted records in their order, re-using the items that exist, adding
// or deleting only the difference in count. UI thread.

#include <QString>

#include <functional>
#include <vector>

#include "ContactInfo.h"
#include "TreeItemWalk.h"

class CUserListDlg;

using RowTextOf = std::function<QString(const ContactInfo&)>;

// current: the items that show records now, in order (new items go after the parent's last
// child). Each re-used item takes a copy of its wanted record and the row text; a row whose
// record or text changed is repainted.
void ResyncItems(CUserListDlg& pane, HTREEITEM parent, std::vector<HTREEITEM> current,
                 const std::vector<const ContactInfo*>& wanted, const RowTextOf& rowText);
// The direct children of the parent (none: the top level).
std::vector<HTREEITEM> ChildItems(const CUserListDlg& pane, HTREEITEM parent);
