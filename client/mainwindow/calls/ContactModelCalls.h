#pragma once
// What the main window asks of the contact model (contacts, their presence and the panes that
// show them). The contact model registers its implementation at start-up.

#include "UpwardCalls.h"

class ContactModelCalls : public UpwardCalls<ContactModelCalls> {
 public:
  // Every contact and the own record go offline (computer and phone presence, in the contact
  // list, the contact cache and the presence map); the open chat windows and the list panes
  // are told, and the recent-conversation pane is repainted when it is shown.
  virtual void MarkAllOffline() {}
  // Clears the mark that the full contact list has been refreshed since the sign-in.
  virtual void ClearFullListRefreshed() {}
};
