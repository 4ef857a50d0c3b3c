/*
 * Decides which recipients the current restrictions refuse, for messages or for files. Each scope
 * has a set of persons and a set of departments in RestrictionState; a contact is matched by its
 * own id first, then by the departments above it. A set holding just 0 refuses everybody, which is
 * tested apart from the match on single contacts.
 */
#include "RecipientRange.h"

#include <set>

#include "RestrictionState.h"

namespace {

std::set<std::uint32_t> PersonSet(RestrictionScope scope) {
  return RestrictionState::Set(scope == RestrictionScope::Messages
                                   ? RestrictionState::kMessagePersons
                                   : RestrictionState::kFilePersons);
}

std::set<std::uint32_t> DepartmentSet(RestrictionScope scope) {
  return RestrictionState::Set(scope == RestrictionScope::Messages
                                   ? RestrictionState::kMessageDepartments
                                   : RestrictionState::kFileDepartments);
}

bool Holds(const std::set<std::uint32_t>& ids, std::int32_t id) {
  return ids.count(static_cast<std::uint32_t>(id)) != 0;
}

// 0 counts only when alone: {0} means everybody, {0, 7} does not. DepartmentChain leaves 0 out, so
// IsContactInRange cannot find this case through the departments.
bool StandsForEverybody(const std::set<std::uint32_t>& ids) {
  return ids.size() == 1 && *ids.begin() == 0;
}

}  // namespace

bool IsContactInRange(std::int32_t id, RestrictionScope scope, const RecipientLookup& lookup) {
  if (id == -1) return false;
  if (Holds(PersonSet(scope), id)) return true;
  const std::set<std::uint32_t> departments = DepartmentSet(scope);
  for (const std::int32_t department : DepartmentChain(id, lookup)) {
    if (Holds(departments, department)) return true;
  }
  return false;
}

bool IsRecipientRefused(std::int32_t id, RestrictionScope scope, const RecipientLookup& lookup) {
  return StandsForEverybody(PersonSet(scope)) || StandsForEverybody(DepartmentSet(scope)) ||
         IsContactInRange(id, scope, lookup);
}

bool FormatRecipientNames(const std::vector<std::int32_t>& recipients,
                          std::vector<std::int32_t>& allowed, QString& refusedNames,
                          RestrictionScope scope, const RecipientLookup& lookup) {
  // Here allowed is left as it came, and refusedNames is replaced. Further down both are appended
  // to, so the caller should pass them in empty.
  if (StandsForEverybody(PersonSet(scope)) || StandsForEverybody(DepartmentSet(scope))) {
    refusedNames = QStringLiteral("所有人");
    return true;
  }
  bool refused = false;
  for (const std::int32_t id : recipients) {
    if (!IsContactInRange(id, scope, lookup)) {
      allowed.push_back(id);
      continue;
    }
    refused = true;
    const ContactInfo contact = lookup.contact(id);
    // A refused id without a contact record adds no name, so the result can be true while
    // refusedNames stays empty.
    if (contact.m_nId != -1) refusedNames += contact.m_strName + QStringLiteral("、");
  }
  if (!refusedNames.isEmpty()) refusedNames.chop(1);
  return refused;
}
