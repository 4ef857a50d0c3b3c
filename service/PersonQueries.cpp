/*
 * Answers small questions about people with one query each on the directory's database. The
 * functions share no state and hold no cache, so a changed row shows at the next call.
 * Single-value look-ups turn a missing row into nullopt; the list look-ups return an empty vector
 * instead.
 */
#include "PersonQueries.h"

#include "Directory.h"
#include "SqlStatement.h"

std::optional<std::uint32_t> OrganisationOf(Directory& directory, std::uint32_t personId) {
  SqlStatement query(directory.Database(), "SELECT org_id FROM person WHERE id=?");
  query.Bind(1, personId);
  if (!query.Step()) return std::nullopt;
  return static_cast<std::uint32_t>(query.Int(0));
}

std::optional<std::string> AccountOf(Directory& directory, std::uint32_t personId) {
  SqlStatement query(directory.Database(), "SELECT account FROM person WHERE id=?");
  query.Bind(1, personId);
  if (!query.Step()) return std::nullopt;
  return query.Text(0);
}

std::optional<std::uint32_t> PersonIdOf(Directory& directory, std::string_view account) {
  // The comparison is a plain =, so whether case counts is settled by the declaration of the
  // account column, not here.
  SqlStatement query(directory.Database(), "SELECT id FROM person WHERE account=?");
  query.Bind(1, account);
  if (!query.Step()) return std::nullopt;
  return static_cast<std::uint32_t>(query.Int(0));
}

std::vector<std::uint32_t> PeopleOf(Directory& directory, std::uint32_t organisationId) {
  SqlStatement query(directory.Database(), "SELECT id FROM person WHERE org_id=? ORDER BY id");
  query.Bind(1, organisationId);
  std::vector<std::uint32_t> ids;
  while (query.Step())
    ids.push_back(static_cast<std::uint32_t>(query.Int(0)));
  return ids;
}

std::vector<std::uint32_t> DepartmentsOf(Directory& directory, std::uint32_t personId) {
  // UNION ALL does not remove duplicates: a department named both in the person's row and in
  // person_department comes twice.
  SqlStatement query(directory.Database(),
                     "SELECT department_id FROM person WHERE id=? UNION ALL "
                     "SELECT department_id FROM person_department WHERE person_id=?");
  query.Bind(1, personId);
  query.Bind(2, personId);
  std::vector<std::uint32_t> ids;
  while (query.Step())
    ids.push_back(static_cast<std::uint32_t>(query.Int(0)));
  return ids;
}
