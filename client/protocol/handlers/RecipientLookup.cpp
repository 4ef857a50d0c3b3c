/*
 * Climbs from a contact through its parent departments, nearest first, using only the caller's
 * lookups.
 */
#include "RecipientLookup.h"

#include <unordered_set>

std::vector<std::int32_t> DepartmentChain(std::int32_t contactId, const RecipientLookup& lookup) {
  std::vector<std::int32_t> chain;
  const ContactInfo contact = lookup.contact(contactId);
  if (contact.m_nId == -1) return chain;
  std::unordered_set<std::int32_t> seen;
  std::optional<std::int32_t> department = contact.m_nParentId;
  // The insert doubles as the loop test: parents 5, 2, 5 give {5, 2}.
  while (department && *department != 0 && seen.insert(*department).second) {
    chain.push_back(*department);
    department = lookup.parentDepartment(*department);
  }
  return chain;
}
