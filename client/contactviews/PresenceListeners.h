#pragma once
// The contact lists that follow presence changes: the lists of the contact panes register,
// and the main window broadcasts each batch of changes after a presence notice (or a
// refresh from the contact directory after everybody was marked offline). Lists that were
// destroyed are dropped. UI thread.

#include <span>

#include "UserList.h"

// Adds the list unless it is there already.
void AddPresenceListener(CUserList* list);
// The changes to every live list (each moves the changed rows and repaints once); with no
// changes every list compares itself with the contact directory.
void BroadcastPresenceChange(std::span<const CUserList::PresenceChange> changes);
// The number of live registered lists.
int PresenceListenerCount();
