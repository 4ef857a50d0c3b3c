#pragma once
// What the contact store tells the windows that show it. A window that follows the store
// registers its implementation (UpwardCalls.h); the program registers none yet (the panes hear
// of presence through ContactPaneCalls), so the calls do nothing there; tests register a
// recording one. UI thread.

#include <cstdint>

#include "UpwardCalls.h"

class ContactStoreCalls : public UpwardCalls<ContactStoreCalls> {
 public:
  // The person list, the department list and the cache were rebuilt from the contact table
  // (once for any number of contact-list packets handled in one turn of the event loop).
  virtual void ContactListRebuilt() {}
  // A person's presence changed and the row moved from one position of the person list to
  // another (equal when it stayed); -1 for a contact that is not in the person list.
  virtual void PresenceChanged(std::int32_t /*id*/, int /*fromRow*/, int /*toRow*/) {}
};
