#pragma once
// Who an id is. The contact model registers its lookup at start-up (UpwardCalls.h); the lower
// layers ask through it (tests register a stand-in). Without one nobody is known.

#include <cstdint>

#include "ContactInfo.h"
#include "UpwardCalls.h"

class ContactDirectory : public UpwardCalls<ContactDirectory> {
 public:
  // Fills info for the id; info.m_nId stays -1 when nobody is found. useTable lets the
  // lookup fall back to the contact table.
  virtual void GetContactInfo(std::int32_t /*id*/, ContactInfo& /*info*/, bool /*useTable*/) {}
};
