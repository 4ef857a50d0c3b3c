#pragma once
// Whether the name of a new or renamed group is free among the groups its tree shows: mode 1
// the contact-group pane, 4 the organisation pane (its friend groups), 2 the group tree of the
// personal address book, which the address book registers while it shows it. Every other
// mode has none here: the name counts as free, as it does when the tree does not exist. UI
// thread.

#include <QString>

#include <cstdint>

class CDragTreeCtrl;
class CUserListDlg;

bool IsGroupNameUnique(const QString& name, bool isNew, std::int32_t id, int mode);

// The live contact pane of a list type, or null.
CUserListDlg* FindContactPane(int listType);

// The personal address book's group tree: its top-level items are the groups, each with an
// AddressBookItem whose m_nTag is the group's id. The tree is forgotten when it is destroyed;
// null unregisters it.
void RegisterAddressBookGroups(CDragTreeCtrl* tree);
