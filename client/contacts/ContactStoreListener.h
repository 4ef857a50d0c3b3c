#pragma once
// What follows the contact store: the contact panes, the search box's lists and the
// conversation windows. A listener subscribes to the store (CContactStore::Subscribe) and
// takes itself back before it goes; the store tells every subscriber, in the order they came,
// of each change of a person's presence and of each rebuild. UI thread.

#include <cstdint>

class ContactStoreListener {
 public:
  virtual ~ContactStoreListener() = default;

  struct PresenceChange {
    std::int32_t id = 0;
    std::int32_t state = 0;
    std::int32_t phoneState = 0;
    // The row moved from one position of the person list to another (equal when it stayed);
    // -1 for a contact that is not in the person list.
    int fromRow = -1;
    int toRow = -1;
    // The presence before the change, and whether the store holds the contact at all (a
    // person or a visitor met in this run).
    std::int32_t oldState = 0;
    std::int32_t oldPhoneState = 0;
    bool known = false;
  };
  // One contact's presence changed (a presence notice).
  virtual void PresenceChanged(const PresenceChange& /*change*/) {}
  // The presence of many changed at once (a presence list, everybody offline): a listener
  // compares what it shows with the store.
  virtual void PresencesReset() {}
  // The person list, the department list and the cache were rebuilt from the contact table
  // (once for any number of contact-list packets handled in one turn of the event loop).
  virtual void ContactListRebuilt() {}
};
