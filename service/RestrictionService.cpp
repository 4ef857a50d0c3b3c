/*
 * Answers a signed-in user's requests for their own administrative lists and lets hook verbs
 * change those lists. Requests read the stored tables and reply to the asking session through
 * Answer. A verb checks its words, stores the change and then pushes the matching body to the
 * named user with SendTo; show-departments stores nothing and only pushes. Restriction sets and
 * time windows use the same body builders on both paths, so a pushed list has the form of a
 * requested one.
 */
#include "RestrictionService.h"

#include "BodyBytes.h"
#include "BodyTexts.h"
#include "CommandNumbers.h"
#include "Directory.h"
#include "PersonQueries.h"
#include "SendRestrictions.h"
#include "SqlStatement.h"

#include <ctime>

namespace {

// The body of 58: the kind, then the ids of the user's set of that kind.
BodyBytes RestrictionSetBody(Directory& directory, std::uint32_t userId, int kind) {
  // No count is written, so the ids run to the end of the body. An empty set leaves the kind
  // alone.
  BodyBytes body;
  body.U32(static_cast<std::uint32_t>(kind));
  for (const std::uint32_t id : RestrictionSet(directory, userId, kind))
    body.U32(id);
  return body;
}

// The body of 62: the user's sign-in window as text.
BodyBytes SignInWindowBody(Directory& directory, std::uint32_t userId) {
  BodyBytes body;
  ZeroEndedText(body, SignInWindowText(directory, userId));
  return body;
}

// The body of 135: the count, then each department with the time it was shown from.
BodyBytes ShownDepartmentsBody(const std::vector<std::uint32_t>& departments) {
  // The clock is read once, so all departments of one body carry the same time.
  const auto now = static_cast<std::uint32_t>(std::time(nullptr));
  BodyBytes body;
  body.U32(static_cast<std::uint32_t>(departments.size()));
  for (const std::uint32_t id : departments)
    body.U32(id).U32(now);
  return body;
}

// Every id is a department of the organisation.
bool DepartmentsOf(Directory& directory, std::uint32_t organisation,
                   const std::vector<std::uint32_t>& ids) {
  // One statement serves all ids. SQLite refuses new bindings on a statement that has been stepped
  // and not reset, hence the Reset first. An empty list passes.
  SqlStatement query(directory.Database(), "SELECT 1 FROM department WHERE id=? AND org_id=?");
  for (const std::uint32_t id : ids) {
    query.Reset();
    query.Bind(1, std::int64_t{id});
    query.Bind(2, std::int64_t{organisation});
    if (!query.Step()) return false;
  }
  return true;
}

// Makes the hook's answer line from the number SendTo returned: 2 gives "ok 2". A 0 is reported as
// ok too, not as an error.
std::string Sent(int reached) {
  return "ok " + std::to_string(reached);
}

}  // namespace

RestrictionService::RestrictionService(Directory& directory) {
  EnsureRestrictionTables(directory);
}

void RestrictionService::SendRestrictions(ServiceHub& hub, std::uint32_t senderId,
                                          const InboundPacket& /*request*/) {
  // Kinds 1 and 2 are the sets MaySend reads, 3 and 4 those of MaySendFile. An empty set is
  // answered too, so the client gets four answers whatever is stored.
  for (int kind = 1; kind <= 4; ++kind)
    hub.Answer(CMDG_SEND_RESTRICTIONS,
               RestrictionSetBody(hub.GetDirectory(), senderId, kind).Get());
}

void RestrictionService::SendMarkedContacts(ServiceHub& hub, std::uint32_t senderId,
                                            const InboundPacket& /*request*/) {
  // The body is the bare ids, with neither kind nor count. With nothing marked an empty body is
  // still sent.
  BodyBytes answer;
  for (const std::uint32_t id : MarkedContacts(hub.GetDirectory(), senderId))
    answer.U32(id);
  hub.Answer(CMDG_FLAGGED_IDS, answer.Get());
}

void RestrictionService::SendTimeWindow(ServiceHub& hub, std::uint32_t senderId,
                                        const InboundPacket& /*request*/) {
  hub.Answer(CMDG_TIME_WINDOW, SignInWindowBody(hub.GetDirectory(), senderId).Get());
}

void RestrictionService::SendSignal(ServiceHub& hub, std::uint32_t /*senderId*/,
                                    const InboundPacket& /*request*/) {
  hub.Answer(CMDG_SIGNAL, {});
}

std::optional<std::string> RestrictionService::OnHook(ServiceHub& hub,
                                                      const std::vector<std::string>& words) {
  // Checking the word count along with the verb keeps the indexing of words below in range. A
  // known verb with the wrong count returns nothing, as a foreign verb does. The line must hold at
  // least one word.
  const bool known = (words[0] == "restrict" && words.size() == 4) ||
                     (words[0] == "mark" && words.size() == 3) ||
                     (words[0] == "signin-window" && words.size() == 3) ||
                     (words[0] == "show-departments" && words.size() == 3);
  if (!known) return std::nullopt;
  Directory& directory = hub.GetDirectory();
  const auto userId = PersonIdOf(directory, words[1]);
  if (!userId) return "error no such account";
  if (words[0] == "restrict") {
    // The kind goes through the list parser as well, so "-" gives no entry and "1,2" gives two;
    // the size test refuses both before front() is read.
    const auto kind = ParseIdList(words[2]);
    const auto ids = ParseIdList(words[3]);
    if (!kind || kind->size() != 1 || kind->front() < 1 || kind->front() > 4 || !ids) {
      return "error bad kind or ids";
    }
    // Store first: the pushed body is read back from the table, so "9,5,5" goes out as 5, 9.
    SetRestrictionSet(directory, *userId, static_cast<int>(kind->front()), *ids);
    return Sent(
        hub.SendTo(*userId, CMDG_SEND_RESTRICTIONS,
                   RestrictionSetBody(directory, *userId, static_cast<int>(kind->front())).Get()));
  }
  if (words[0] == "mark") {
    const auto target = ParseIdList(words[2]);
    if (!target || target->size() != 1) return "error bad id";
    // The result is not used, so a contact that was already marked is announced again.
    AddMarkedContact(directory, *userId, target->front());
    BodyBytes notice;
    notice.U32(target->front());
    return Sent(hub.SendTo(*userId, CMDG_FLAGGED_ID, notice.Get()));
  }
  if (words[0] == "show-departments") {
    // "-" gives an empty list, which passes the check and sends a count of 0.
    const auto departments = ParseIdList(words[2]);
    if (!departments ||
        !DepartmentsOf(directory, OrganisationOf(directory, *userId).value_or(0), *departments))
      return "error bad departments";
    return Sent(hub.SendTo(*userId, CMDG_SHOWN_DEPARTMENTS,
                           ShownDepartmentsBody(*departments).Get()));
  }
  // Only signin-window is left here. The text is parsed before it is stored because SignInAllowed
  // treats a window it can't parse as no limit at all.
  const std::string text = words[2] == "-" ? std::string() : words[2];
  if (!text.empty() && !ParseSignInWindow(text)) return "error bad window";
  SetSignInWindowText(directory, *userId, text);
  return Sent(hub.SendTo(*userId, CMDG_TIME_WINDOW, SignInWindowBody(directory, *userId).Get()));
}
