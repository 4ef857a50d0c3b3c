#pragma once
// How the tests of recipients and senders look contacts and departments up: a contact's
// record, and the parent of a department. UI thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "ContactInfo.h"

struct RecipientLookup {
  // The contact's record (m_nId -1 when the id names nobody).
  std::function<ContactInfo(std::int32_t)> contact;
  // The parent of a department; nothing when the department is not in the list.
  std::function<std::optional<std::int32_t>(std::int32_t)> parentDepartment;
};

// The departments above the contact: its parent, then each parent's parent, up to the root
// (0) or a department that is not known; a loop ends at its first repeat.
std::vector<std::int32_t> DepartmentChain(std::int32_t contactId, const RecipientLookup& lookup);
