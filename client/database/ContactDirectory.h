#pragma once
// Who an id is. The contact model registers its lookup at start-up; the lower layers ask
// through it (tests register a stand-in).

#include <cstdint>

#include "ContactInfo.h"

class ContactDirectory {
 public:
  virtual ~ContactDirectory() = default;
  // Fills info for the id; info.m_nId stays -1 when nobody is found. useTable lets the
  // lookup fall back to the contact table.
  virtual void GetContactInfo(std::int32_t id, ContactInfo& info, bool useTable) = 0;

  // The registered directory, or null. The registrant keeps ownership.
  static ContactDirectory* Current();
  static void Register(ContactDirectory* directory);
};
