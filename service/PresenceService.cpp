/*
 * Serves the contact list, the presence states and the user's own profile, within the bounds of
 * the user's organisation. Contact data is read from the directory on each request, while presence
 * lives in memory in m_presence and is lost with the object. Sign-in, sign-out and presence
 * requests all go through ChangePresence, which updates the map and then tells colleagues. A saved
 * profile reaches colleagues by another path: StoreProfile raises the person's update time, and
 * their next SendContactList picks the row up because it is newer than the time they ask from.
 */
#include "PresenceService.h"

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "AccountBinding.h"
#include "BodyBytes.h"
#include "BodyTexts.h"
#include "ByteOrder.h"
#include "CommandNumbers.h"
#include "CountedList.h"
#include "Directory.h"
#include "LineWords.h"
#include "NumberText.h"
#include "PersonQueries.h"
#include "RequestReader.h"
#include "ServiceLog.h"
#include "SqlStatement.h"

namespace {

// Offline is not stored in m_presence: a user missing from the map is offline.
constexpr std::uint32_t kOffline = 0;
constexpr std::uint32_t kAway = 1;
constexpr std::uint32_t kOnline = 2;
constexpr std::uint32_t kTypeDepartment = 1;
constexpr std::uint32_t kTypePerson = 2;
// The avatar index of a person with a picture of his own on the avatar server.
constexpr std::uint32_t kOwnPicture = 10000;

// The fields of a contact row after its id, as answer 10 carries them.
struct ContactFields {
  std::string account, nickname, name, email, mobile;
  std::string signature, tel;
  std::uint16_t sex = 0;
  std::uint32_t updateTime = 0;
  std::uint32_t avatar = 0;
};

// The order of these calls is the layout of a row in both the contact list and the organisation
// rows, and it differs from the member order of ContactFields. Changing it changes both answers.
void WriteFields(BodyBytes& body, const ContactFields& row) {
  CountedText(body, row.account);
  CountedText(body, row.nickname);
  CountedText(body, row.name);
  CountedText(body, row.signature).U32(row.avatar).U16(row.sex);
  CountedText(body, row.email);
  CountedText(body, row.mobile);
  CountedText(body, row.tel).U32(row.updateTime);
}

std::uint32_t NowSeconds() {
  return static_cast<std::uint32_t>(std::time(nullptr));
}

// The fields of a personal details body (11) after its transaction id and its own id.
struct ProfileFields {
  std::string nickname, name, signature, email, mobile, tel;
  std::uint32_t avatar = 0;
  std::uint16_t sex = 0;
};

// The && chain reads the fields in body order and stops at the first that is missing. The
// transaction and the id are read just to get past them. Left-over bytes or a sex above 2 also
// refuse the record, so nothing is stored from a body that fits only in part.
std::optional<ProfileFields> ReadProfile(const InboundPacket& request) {
  RequestReader reader(request);
  ProfileFields fields;
  std::uint32_t transaction = 0, namedId = 0;
  const bool read = reader.U32(transaction) && reader.U32(namedId) &&
                    reader.CountedField(fields.nickname) && reader.CountedField(fields.name) &&
                    reader.CountedField(fields.signature) && reader.U32(fields.avatar) &&
                    reader.U16(fields.sex) && reader.CountedField(fields.email) &&
                    reader.CountedField(fields.mobile) && reader.CountedField(fields.tel);
  if (!read || reader.Remaining() != 0 || fields.sex > 2) return std::nullopt;
  return fields;
}

// The person's row and details take the record, with an update time above every update time of
// the organisation so the next contact list of every colleague brings it; the record itself is
// kept as it came.
void StoreProfile(Directory& directory, std::uint32_t userId, const ProfileFields& fields,
                  const InboundPacket& request) {
  const auto now = static_cast<std::int64_t>(NowSeconds());
  // With a highest update time of 500 in the organisation, a clock of 400 stores 501 and a clock
  // of 1000 stores 1000. The time thus rises even when the clock is behind.
  SqlStatement person(directory.Database(),
                      "UPDATE person SET nickname=?,name=?,email=?,mobile=?,sex=?,"
                      "update_time=MAX(?,(SELECT MAX(p.update_time)+1 FROM person p "
                      "WHERE p.org_id=person.org_id)) WHERE id=?");
  person.Bind(1, fields.nickname);
  person.Bind(2, fields.name);
  person.Bind(3, fields.email);
  person.Bind(4, fields.mobile);
  person.Bind(5, std::int64_t{fields.sex});
  person.Bind(6, now);
  person.Bind(7, std::int64_t{userId});
  person.Step();
  // The mere existence of this row makes SendContactList use its avatar, even when that is 0,
  // instead of the uploaded picture.
  SqlStatement details(directory.Database(),
                       "INSERT OR REPLACE INTO person_detail(person_id,signature,tel,avatar) "
                       "VALUES(?,?,?,?)");
  details.Bind(1, std::int64_t{userId});
  details.Bind(2, fields.signature);
  details.Bind(3, fields.tel);
  details.Bind(4, std::int64_t{fields.avatar});
  details.Step();
  // Has to run before the INSERT below is prepared, since SQLite compiles a statement against
  // tables that exist. On later saves it changes nothing.
  directory.Execute(
      "CREATE TABLE IF NOT EXISTS person_profile(user_id INTEGER PRIMARY KEY, "
      "record BLOB NOT NULL, update_time INTEGER NOT NULL)");
  SqlStatement save(directory.Database(),
                    "INSERT OR REPLACE INTO person_profile(user_id,record,update_time) "
                    "VALUES(?,?,?)");
  save.Bind(1, userId);
  save.BindBlob(2, {request.Body(), request.BodySize()});
  // This is the plain clock time, which can be lower than the raised update time in the person
  // row.
  save.Bind(3, now);
  save.Step();
}

}  // namespace

void PresenceService::OnContactListRequest(ServiceHub& hub, std::uint32_t senderId,
                                           const InboundPacket& request) {
  // A body too short for the time gets no answer at all.
  if (request.BodySize() < 4) return;
  SendContactList(hub, senderId, LoadU32BE(request.Body()));
}

void PresenceService::OnPresence(ServiceHub& hub, std::uint32_t senderId,
                                 const InboundPacket& request) {
  // The body's own id is not trusted: the change is the session's user's.
  const std::uint32_t presence = request.BodySize() >= 8 ? LoadU32BE(request.Body() + 4) : kOffline;
  // A body under 8 bytes was read as offline above and is dropped here too. A client therefore
  // cannot declare itself offline; that state comes from OnSignedOut.
  if (presence != kAway && presence != kOnline) {
    ServiceLog("presence: user %u sent presence %u, dropped", senderId, presence);
    return;
  }
  ChangePresence(hub, senderId, presence);
}

void PresenceService::OnSignedIn(ServiceHub& hub, std::uint32_t userId) {
  // A fresh sign-in sets the user online even if an earlier session had left the state at away.
  ChangePresence(hub, userId, kOnline);
}

void PresenceService::OnSignedOut(ServiceHub& hub, std::uint32_t userId) {
  ChangePresence(hub, userId, kOffline);
}

// The map changes first, so a presence list asked for later agrees with the notice. A user without
// an organisation is still recorded, but nobody is told.
void PresenceService::ChangePresence(ServiceHub& hub, std::uint32_t userId,
                                     std::uint32_t presence) {
  if (presence == kOffline) {
    m_presence.erase(userId);
  } else {
    m_presence[userId] = presence;
  }
  const auto organisation = OrganisationOf(hub.GetDirectory(), userId);
  if (!organisation) return;
  BodyBytes notice;
  notice.U32(userId).U32(presence);
  for (const std::uint32_t other : hub.OnlineUsers()) {
    // The organisation found above holds a value, so an online user without one does not compare
    // equal and gets no notice.
    if (other != userId && OrganisationOf(hub.GetDirectory(), other) == organisation) {
      hub.SendTo(other, CMDG_PRESENCE, notice.Get());
    }
  }
}

// Sends two answers in a fixed order: the changed people, then the organisation rows. Only people
// are filtered by since; the department tree goes out in full each time, so even a request with no
// changed people gets it.
void PresenceService::SendContactList(ServiceHub& hub, std::uint32_t userId, std::uint32_t since) {
  Directory& directory = hub.GetDirectory();
  const auto organisation = OrganisationOf(directory, userId);
  if (!organisation) return;

  // Answer 10: the people changed after since. The organisation rows that follow carry the
  // same people with their department, after every department (parents first); a person who
  // also sits in a second department comes a second time, with that department as parent.
  SqlStatement people(
      directory.Database(),
      "SELECT p.id, p.department_id, p.account, p.nickname, p.name, p.email, "
      "p.mobile, p.sex, p.update_time, "
      "EXISTS(SELECT 1 FROM avatar WHERE avatar.user_id=p.id), "
      "(SELECT group_concat(department_id) FROM person_department "
      "WHERE person_id=p.id), d.signature, d.tel, d.person_id IS NOT NULL, d.avatar "
      "FROM person p LEFT JOIN person_detail d ON d.person_id=p.id "
      "WHERE p.org_id=? AND p.update_time>? ORDER BY p.id");
  people.Bind(1, *organisation);
  people.Bind(2, since);
  // One pass over the query fills both buffers: list for the first answer, and personRows held
  // back until the departments have been written.
  BodyBytes list;
  BodyBytes personRows;
  std::uint32_t count = 0;
  std::uint32_t personRowCount = 0;
  while (people.Step()) {
    // The avatar a person chose, else his own picture when he uploaded one.
    const bool chose = people.Int(13) != 0;
    const ContactFields fields{people.Text(2),
                               people.Text(3),
                               people.Text(4),
                               people.Text(5),
                               people.Text(6),
                               people.Text(11),
                               people.Text(12),
                               static_cast<std::uint16_t>(people.Int(7)),
                               static_cast<std::uint32_t>(people.Int(8)),
                               chose                ? static_cast<std::uint32_t>(people.Int(14))
                               : people.Int(9) != 0 ? kOwnPicture
                                                    : 0};
    const auto id = static_cast<std::uint32_t>(people.Int(0));
    list.U32(id);
    WriteFields(list, fields);
    // The department of the person's own row comes first and is skipped if listed again:
    // department 5 with others "7,5,9" gives 5, 7, 9.
    std::vector<std::uint32_t> parents{static_cast<std::uint32_t>(people.Int(1))};
    // Must stay a named variable, because the split words are views into it.
    const std::string others = people.Text(10);
    for (const std::string_view other : SplitWords(others, ",")) {
      const auto department = ParseNumber<std::uint32_t>(other);
      if (department && *department != parents.front()) parents.push_back(*department);
    }
    for (const std::uint32_t parent : parents) {
      personRows.U32(id).U32(parent).U32(kTypePerson);
      WriteFields(personRows, fields);
      ++personRowCount;
    }
    ++count;
  }
  // After the rows: the asking user's bound login e-mail and mobile number.
  const auto account = AccountOf(directory, userId);
  const AccountBinding::Bound bound =
      account ? AccountBinding::BoundOf(directory.Database(), *account) : AccountBinding::Bound{};
  // Written even when no account was found, so the two texts after the rows are not left out.
  CountedText(list, bound.email);
  CountedText(list, bound.mobile);
  SendCountedList(hub, CMDG_CONTACT_LIST, count, list);

  // The tree starts at departments with parent 0 (depth 0) and goes down to depth 64 at most,
  // which keeps the recursion finite. A department whose chain of parents does not lead to such a
  // root is not listed. Sorting by depth puts parents before their children.
  SqlStatement departments(
      directory.Database(),
      "WITH RECURSIVE tree(id, parent_id, name, order_id, depth) AS ("
      " SELECT id, parent_id, name, order_id, 0 FROM department WHERE org_id=? AND parent_id=0"
      " UNION ALL SELECT d.id, d.parent_id, d.name, d.order_id, tree.depth + 1"
      " FROM department d JOIN tree ON d.parent_id = tree.id WHERE tree.depth < 64)"
      " SELECT id, parent_id, name FROM tree ORDER BY depth, order_id, id");
  departments.Bind(1, *organisation);
  // The total heads both blocks, so it starts with the person rows. Three departments and four
  // people, one of them in two departments, give 3 + 5 = 8 rows, while the contact list counts 4.
  std::uint32_t rowCount = personRowCount;
  BodyBytes departmentRows;
  while (departments.Step()) {
    const std::string name = departments.Text(2);
    departmentRows.U32(static_cast<std::uint32_t>(departments.Int(0)))
        .U32(static_cast<std::uint32_t>(departments.Int(1)))
        .U32(kTypeDepartment);
    // A department uses the row layout of a person, with its name as both nickname and name and
    // the other fields empty or 0.
    WriteFields(departmentRows, ContactFields{{}, name, name, {}, {}, {}, {}, 0, 0});
    ++rowCount;
  }
  BodyBytes rows;
  // Departments go before people, so a person's parent has been sent before the row that refers to
  // it.
  rows.U32(rowCount).Bytes(departmentRows.Get()).Bytes(personRows.Get());
  hub.Answer(CMDG_ORGANISATION_ROWS, rows.Get());
}

void PresenceService::SendContactIds(ServiceHub& hub, std::uint32_t userId,
                                     const InboundPacket& /*request*/) {
  Directory& directory = hub.GetDirectory();
  const auto organisation = OrganisationOf(directory, userId);
  if (!organisation) return;
  // Departments are contacts too: a department left out would be marked removed.
  SqlStatement ids(directory.Database(),
                   "SELECT id FROM department WHERE org_id=?1 "
                   "UNION SELECT id FROM person WHERE org_id=?1 ORDER BY 1");
  ids.Bind(1, *organisation);
  BodyBytes answer;
  // The body starts with the current time, followed by the ids with no count.
  answer.U32(NowSeconds());
  while (ids.Step())
    answer.U32(static_cast<std::uint32_t>(ids.Int(0)));
  hub.Answer(CMDG_CONTACT_IDS, answer.Get());
}

void PresenceService::SendPresenceList(ServiceHub& hub, std::uint32_t userId,
                                       const InboundPacket& /*request*/) {
  const auto organisation = OrganisationOf(hub.GetDirectory(), userId);
  if (!organisation) return;
  BodyBytes answer;
  // Goes through the whole organisation, the asking user included, so people who are offline are
  // listed with 0 rather than left out.
  for (const std::uint32_t person : PeopleOf(hub.GetDirectory(), *organisation)) {
    const auto found = m_presence.find(person);
    answer.U32(person).U32(found == m_presence.end() ? kOffline : found->second);
  }
  hub.Answer(CMDG_PRESENCE_LIST, answer.Get());
}

void PresenceService::SaveProfile(ServiceHub& hub, std::uint32_t userId,
                                  const InboundPacket& request) {
  // Answer 12: the u32 at 16 is the result, 1 a failure. The body's own id is not trusted: the
  // record is the session's user's, whatever id it names.
  std::uint32_t result = 1;
  // The size is checked before parsing, so an oversized body is neither read field by field nor
  // stored.
  if (request.BodySize() > kMaxProfileSize) {
    ServiceLog("presence: profile of user %u too large (%zu bytes)", userId, request.BodySize());
  } else if (const auto profile = ReadProfile(request)) {
    StoreProfile(hub.GetDirectory(), userId, *profile, request);
    result = 0;
  } else {
    ServiceLog("presence: profile of user %u malformed (%zu bytes)", userId, request.BodySize());
  }
  BodyBytes answer;
  answer.U32(0).U32(result);
  hub.Answer(CMDG_CONTACT_UPDATE_ANSWER, answer.Get());
}
