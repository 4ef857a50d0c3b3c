#pragma once
// What the contact-group answers ask of the contact-group pane. The pane registers itself while
// it exists; without it the call does nothing. UI thread.

#include <cstdint>

#include "UpwardCalls.h"

class ContactGroupPaneCalls : public UpwardCalls<ContactGroupPaneCalls> {
 public:
  // The server confirmed the group: the pane stores the ids of its members.
  virtual void SaveContactGroupIds(std::uint32_t /*groupKey*/) {}
};
