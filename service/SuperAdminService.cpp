/*
 * Keeps each organisation's list of super administrators in the directory, with a change time that
 * serves as the list's version. A request carries the time the client holds and is answered only
 * when the stored one differs, whereas the hook replaces the whole list, stamps a later time and
 * pushes the result to the organisation's people. Both paths build the body through AdminList, so
 * a client always gets a list together with the time it must send back.
 */
#include "SuperAdminService.h"

#include <algorithm>

#include "BodyBytes.h"
#include "CommandNumbers.h"
#include "Directory.h"
#include "PersonQueries.h"
#include "RequestReader.h"
#include "SendRestrictions.h"
#include "ServiceLog.h"
#include "SqlStatement.h"

SuperAdminService::SuperAdminService(Directory& directory) : m_directory(directory) {}

std::uint32_t SuperAdminService::ChangeTime(std::uint32_t organisationId) const {
  SqlStatement query(m_directory.Database(),
                     "SELECT update_time FROM super_admin_change WHERE org_id=?");
  query.Bind(1, std::int64_t{organisationId});
  // 0 stands for an organisation without a change row; SendAdmins then leaves the request
  // unanswered.
  return query.Step() ? static_cast<std::uint32_t>(query.Int(0)) : 0u;
}

std::vector<std::uint8_t> SuperAdminService::AdminList(std::uint32_t organisationId) const {
  SqlStatement query(m_directory.Database(),
                     "SELECT person_id FROM super_admin WHERE org_id=? ORDER BY person_id");
  query.Bind(1, std::int64_t{organisationId});
  std::vector<std::uint32_t> ids;
  while (query.Step())
    ids.push_back(static_cast<std::uint32_t>(query.Int(0)));
  BodyBytes body;
  body.U32(ChangeTime(organisationId)).U32(static_cast<std::uint32_t>(ids.size())).U32s(ids);
  return body.Get();
}

void SuperAdminService::SendAdmins(ServiceHub& hub, std::uint32_t senderId,
                                   const InboundPacket& request) {
  RequestReader reader(request);
  std::uint32_t held = 0;
  if (!reader.U32(held)) {
    ServiceLog("super administrators: short request of user %u dropped", senderId);
    return;
  }
  const auto organisation = OrganisationOf(m_directory, senderId);
  if (!organisation) return;
  // The client sends the time of the list it holds, which is the time this service gave it:
  // any other time (an older list, or one from before the service's directory was made
  // anew) means its copy is not the current one.
  const std::uint32_t current = ChangeTime(*organisation);
  if (current != 0 && held != current) hub.Answer(CMDG_GROUP_ADMINS, AdminList(*organisation));
}

std::optional<std::string> SuperAdminService::OnHook(ServiceHub& hub,
                                                     const std::vector<std::string>& words) {
  if (words[0] != "super-admins" || words.size() != 3) return std::nullopt;
  const auto userId = PersonIdOf(m_directory, words[1]);
  if (!userId) return "error no such account";
  const std::uint32_t organisation = OrganisationOf(m_directory, *userId).value_or(0);
  auto ids = ParseIdList(words[2]);
  if (!ids) return "error bad ids";
  const std::vector<std::uint32_t> people = PeopleOf(m_directory, organisation);
  for (const std::uint32_t id : *ids) {
    // The binary search relies on PeopleOf giving ascending ids. One id from outside the
    // organisation refuses the whole list, before anything is written.
    if (!std::binary_search(people.begin(), people.end(), id)) return "error bad ids";
  }
  std::sort(ids->begin(), ids->end());
  // unique drops only neighbouring duplicates, hence the sort before it: 7, 3, 7 becomes 3, 7.
  ids->erase(std::unique(ids->begin(), ids->end()), ids->end());
  // The new time must exceed the stored one even when the clock lags: stored 500 and clock 400
  // give 501. With an equal time SendAdmins would take an old copy for the current one.
  const std::uint32_t time = std::max(m_clock.Next(), ChangeTime(organisation) + 1);
  {
    SqlStatement clear(m_directory.Database(), "DELETE FROM super_admin WHERE org_id=?");
    clear.Bind(1, std::int64_t{organisation});
    clear.Step();
    SqlStatement add(m_directory.Database(),
                     "INSERT INTO super_admin(org_id,person_id) VALUES(?,?)");
    for (const std::uint32_t id : *ids) {
      add.Bind(1, std::int64_t{organisation});
      add.Bind(2, std::int64_t{id});
      add.Step();
      add.Reset();
    }
    // The stamp is written for an empty list too, so that clients learn that the last
    // administrator is gone.
    SqlStatement stamp(m_directory.Database(),
                       "INSERT OR REPLACE INTO super_admin_change(org_id,update_time) VALUES(?,?)");
    stamp.Bind(1, std::int64_t{organisation});
    stamp.Bind(2, std::int64_t{time});
    stamp.Step();
  }
  const std::vector<std::uint8_t> list = AdminList(organisation);
  int reached = 0;
  for (const std::uint32_t person : people)
    reached += hub.SendTo(person, CMDG_GROUP_ADMINS, list);
  return "ok " + std::to_string(reached);
}
