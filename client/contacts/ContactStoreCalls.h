#pragma once
// What the contact store tells the windows that show it. The main window registers its
// implementation at start (UpwardCalls.h); tests register a recording stand-in. UI thread.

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
