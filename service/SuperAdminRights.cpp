/*
 * Decides rights by joining super_admin and chat_group on their organisation, queried afresh at
 * each call, so a changed list counts from the next call on.
 */
#include "SuperAdminRights.h"

#include "Directory.h"
#include "SqlStatement.h"

bool IsSuperAdminOfGroup(Directory& directory, std::uint32_t personId, std::uint32_t groupId) {
  SqlStatement query(directory.Database(),
                     "SELECT 1 FROM super_admin s JOIN chat_group g ON g.org_id=s.org_id "
                     "WHERE g.id=? AND s.person_id=?");
  query.Bind(1, std::int64_t{groupId});
  query.Bind(2, std::int64_t{personId});
  // A row at all is the answer: an unknown group or a person not listed yields none, hence false.
  return query.Step();
}

std::vector<std::uint32_t> GroupsManagedBy(Directory& directory, std::uint32_t personId) {
  SqlStatement query(directory.Database(),
                     "SELECT g.id FROM chat_group g JOIN super_admin s ON s.org_id=g.org_id "
                     "WHERE s.person_id=? ORDER BY g.id");
  query.Bind(1, std::int64_t{personId});
  std::vector<std::uint32_t> ids;
  while (query.Step())
    ids.push_back(static_cast<std::uint32_t>(query.Int(0)));
  return ids;
}
