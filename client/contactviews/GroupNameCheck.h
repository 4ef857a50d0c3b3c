#pragma once
// Whether the name of a new or renamed group is free among the groups its tree shows: mode 1
// the contact-group pane, 4 the organisation pane (its friend groups). The address book's
// tree (mode 2) and every other mode have none here: the name counts as free, as it does
// when the pane does not exist. UI thread.

#include <QString>

#include <cstdint>

class CUserListDlg;

bool IsGroupNameUnique(const QString& name, bool isNew, std::int32_t id, int mode);

// The live contact pane of a list type, or null.
CUserListDlg* FindContactPane(int listType);
