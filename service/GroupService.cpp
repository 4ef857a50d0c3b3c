/*
 * Keeps the private contact groups of each user and the shared public groups of an organisation in
 * SQLite, and serves the client requests about both. A handler reads the request fields in wire
 * order, loads the public group and checks role and state where one is concerned, writes the rows,
 * answers the requester and then tells the members. Changes are stamped by one rising clock, which
 * the two list requests compare with the time the client last saw. Invitations and join requests
 * wait as rows in group_request until AnswerRequest settles them, and their messages are also kept
 * in the message store. The constructor has to run first, because it creates the tables and
 * columns the handlers query.
 */
#include "GroupService.h"

#include <algorithm>
#include <ctime>
#include <optional>

#include "BodyBytes.h"
#include "ByteOrder.h"
#include "BodyTexts.h"
#include "CommandNumbers.h"
#include "CountedList.h"
#include "PacketBuilder.h"
#include "Directory.h"
#include "PersonQueries.h"
#include "RequestReader.h"
#include "ServiceLog.h"
#include "SqlStatement.h"
#include "SuperAdminRights.h"

namespace {

// The text cut to at most width - 1 bytes (whole UTF-8 characters), then zeros to width.
void FixedText(BodyBytes& body, const std::string& text, std::size_t width) {
  // The width has to be at least 1, since width - 1 is unsigned and would wrap at 0. With width 61
  // a text of 70 bytes is first cut to 60, which leaves one byte for the closing zero.
  std::size_t length = std::min(text.size(), width - 1);
  // text[length] is the first byte dropped. If it is a continuation byte (10xxxxxx) the cut falls
  // inside a character, so it moves back to that character's first byte: a three-byte character at
  // 59 to 61 turns a cut at 60 into one at 59. A text that fits skips the loop.
  while (length > 0 && length < text.size() &&
         (static_cast<std::uint8_t>(text[length]) & 0xC0) == 0x80)
    --length;
  body.Field(QByteArray(text.data(), static_cast<qsizetype>(length)), width);
}

bool Contains(const std::vector<std::uint32_t>& ids, std::uint32_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The answer of the administration requests: {transaction, group, result u16, -, time}.
std::vector<std::uint8_t> AdminAnswer(std::uint32_t transactionId, std::uint32_t sid,
                                      std::uint16_t result, std::uint32_t time) {
  // One more zero u32 follows the time, so the body is 20 bytes. Refusals pass 0 as the time.
  BodyBytes body;
  body.U32(transactionId).U32(sid).U16(result).U16(0).U32(time).U32(0);
  return body.Get();
}

// Runs one statement with its values bound in order; the number of rows it changed.
template <typename... Values>
int Run(sqlite3* db, const char* sql, const Values&... values) {
  // Meant for INSERT, UPDATE and DELETE only, which finish in a single step. Callers use the count
  // to learn whether a row matched: SQLite counts a matched row even if its values stay the same,
  // so 0 means that the WHERE found nothing.
  SqlStatement statement(db, sql);
  // SQLite numbers parameters from 1, and the comma fold runs left to right, so the first value
  // goes to the first question mark.
  int index = 0;
  (statement.Bind(++index, values), ...);
  statement.Step();
  return sqlite3_changes(db);
}

// Result codes of the administration answers.
constexpr std::uint16_t kNoRight = 1;
constexpr std::uint16_t kFailed = 2;
// Also given for a group that still has its row but has been dismissed.
constexpr std::uint16_t kNoGroup = 3;

// UNIQUE(owner_id, pc_id) makes the client's own key identify a group within one user, which the
// add, update and delete requests rely on. In contact_group state 0 is in force and 1 is deleted.
// The script can run at each start because of IF NOT EXISTS.
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS contact_group(sid INTEGER PRIMARY KEY AUTOINCREMENT,
  owner_id INTEGER NOT NULL, pc_id INTEGER NOT NULL, name TEXT NOT NULL DEFAULT '',
  member TEXT NOT NULL DEFAULT '', orderid INTEGER NOT NULL DEFAULT 0,
  chatid INTEGER NOT NULL DEFAULT 0, state INTEGER NOT NULL DEFAULT 0,
  update_time INTEGER NOT NULL DEFAULT 0, UNIQUE(owner_id, pc_id));
CREATE TABLE IF NOT EXISTS group_request(id INTEGER PRIMARY KEY AUTOINCREMENT,
  kind INTEGER NOT NULL, group_id INTEGER NOT NULL, user_id INTEGER NOT NULL,
  operator_id INTEGER NOT NULL, message TEXT NOT NULL DEFAULT '',
  state INTEGER NOT NULL DEFAULT 0);
)sql";

// The message type under which verification messages are kept for 209 → 210.
constexpr std::uint32_t kVerificationMessageType = 17;

// Request kinds and states.
constexpr int kInvitation = 0;
constexpr int kJoinRequest = 1;
// Equals the default of group_request.state, so AddRequest can leave the column out.
constexpr int kPending = 0;
constexpr int kAccepted = 1;
constexpr int kRefused = 2;

}  // namespace

// chat_group has to exist already: it is only extended here, not created.
GroupService::GroupService(Directory& directory, std::function<std::uint64_t()> nextMessageId)
    : m_directory(directory), m_store(directory), m_nextMessageId(std::move(nextMessageId)) {
  m_directory.Execute(kSchema);
  // The public-group columns that chat_group lacks.
  const struct {
    const char* name;
    const char* definition;
  } columns[] = {
      {"synopsis", "ALTER TABLE chat_group ADD COLUMN synopsis TEXT NOT NULL DEFAULT ''"},
      {"validate_type",
       "ALTER TABLE chat_group ADD COLUMN validate_type INTEGER NOT NULL DEFAULT 0"},
      {"state", "ALTER TABLE chat_group ADD COLUMN state INTEGER NOT NULL DEFAULT 1"},
      {"update_time", "ALTER TABLE chat_group ADD COLUMN update_time INTEGER NOT NULL DEFAULT 1"}};
  std::vector<std::string> existing;
  {
    // table_info returns one row for each column, with the column's name at index 1. The inner
    // block ends the probe before the table is altered.
    SqlStatement probe(m_directory.Database(), "PRAGMA table_info(chat_group)");
    while (probe.Step())
      existing.push_back(probe.Text(1));
  }
  for (const auto& column : columns) {
    // SQLite has no IF NOT EXISTS for ADD COLUMN and reports an error for a duplicate, so the
    // check makes a second start possible. Groups that were there before get state 1 (in force)
    // and update_time 1, which is above 0, so a client asking for changes since 0 receives them.
    if (std::find(existing.begin(), existing.end(), column.name) == existing.end()) {
      m_directory.Execute(column.definition);
    }
  }
}

// Returns a time later than the one before, even within one second or after the clock was set
// back: with the clock at 1000 and the last time at 1000 the result is 1001. The lists select
// changes by "later than since", so two changes with equal times could hide the second from a
// client that had seen the first.
std::uint32_t GroupService::NextTime() {
  const auto now = static_cast<std::uint32_t>(std::time(nullptr));
  m_lastTime = std::max(now, m_lastTime + 1);
  return m_lastTime;
}

// Gives an empty name for an unknown id, so notices can still be written.
std::string GroupService::PersonName(std::uint32_t userId) const {
  SqlStatement query(m_directory.Database(), "SELECT name FROM person WHERE id=?");
  query.Bind(1, userId);
  return query.Step() ? query.Text(0) : std::string();
}

// ---- Contact groups -------------------------------------------------------------------------

void GroupService::AddContactGroup(ServiceHub& hub, std::uint32_t userId,
                                   const InboundPacket& request) {
  RequestReader reader(request);
  std::uint32_t transactionId = 0, key = 0, sid = 0, order = 0;
  std::string name, member;
  // The sid has to be read to reach the fields behind it, but the group is found by owner and key
  // alone.
  if (!reader.U32(transactionId) || !reader.U32(key) || !reader.U32(sid) || !reader.Text(name) ||
      !reader.Text(member) || !reader.U32(order)) {
    ServiceLog("groups: malformed contact group of user %u dropped", userId);
    return;
  }
  std::uint16_t state = 0;
  const std::uint32_t time = NextTime();
  // A group sent again (its answer was lost, or it was created offline and sent at the next
  // sign-in) is the same group: it keeps its server id.
  if (Run(m_directory.Database(),
          "UPDATE contact_group SET name=?,member=?,orderid=?,state=0,update_time=? "
          "WHERE owner_id=? AND pc_id=?",
          name, member, order, time, userId, key) == 0) {
    // Reached only when no row has this owner and key. The update above does not ask for state 0,
    // so a deleted group that is added again under its key comes back into force with its old sid.
    Run(m_directory.Database(),
        "INSERT INTO contact_group(owner_id,pc_id,name,member,orderid,state,update_time) "
        "VALUES(?,?,?,?,?,0,?)",
        userId, key, name, member, order, time);
  }
  SqlStatement query(m_directory.Database(),
                     "SELECT sid FROM contact_group WHERE owner_id=? AND pc_id=?");
  query.Bind(1, userId);
  query.Bind(2, key);
  // The row is read back because both the update and the insert lead to it and only the table
  // knows the sid. Without a row the client gets state 2 and sid 0.
  if (!query.Step()) state = 2;
  BodyBytes answer;
  answer.U32(transactionId).U32(key).U32(state == 0 ? static_cast<std::uint32_t>(query.Int(0)) : 0);
  answer.U16(state).U16(0).U32(time);
  hub.Answer(CMDG_CUSTOM_GROUP_ADD_ANSWER, answer.Get());
}

void GroupService::UpdateContactGroups(ServiceHub& hub, std::uint32_t userId,
                                       const InboundPacket& request) {
  RequestReader reader(request);
  std::uint32_t transactionId = 0, count = 0;
  if (!reader.U32(transactionId) || !reader.U32(count)) return;
  struct Change {
    std::uint32_t key = 0, sid = 0, order = 0, chatId = 0;
    std::string name, member;
  };
  // The whole request is read before anything is written, so a malformed entry near the end leaves
  // the groups as they were. A count larger than the data ends at the first failed read.
  std::vector<Change> changes;
  for (std::uint32_t i = 0; i < count; ++i) {
    Change change;
    if (!reader.U32(change.key) || !reader.U32(change.sid) || !reader.Text(change.name) ||
        !reader.Text(change.member) || !reader.U32(change.order) || !reader.U32(change.chatId)) {
      ServiceLog("groups: malformed contact group change of user %u dropped", userId);
      return;
    }
    changes.push_back(std::move(change));
  }
  const std::uint32_t time = NextTime();
  // One state covers the whole batch: 3 means that at least one key matched no group in force,
  // while the changes that did match stay written.
  std::uint32_t state = 0;
  for (const Change& change : changes) {
    // Only the user's own groups change: the owner is part of every condition.
    if (Run(m_directory.Database(),
            "UPDATE contact_group SET name=?,member=?,orderid=?,chatid=?,state=0,"
            "update_time=? WHERE owner_id=? AND pc_id=? AND state=0",
            change.name, change.member, change.order, change.chatId, time, userId, change.key) == 0)
      state = 3;
  }
  BodyBytes answer;
  answer.U32(transactionId).U32(state).U32(time);
  hub.Answer(CMDG_CUSTOM_GROUP_UPDATE_ANSWER, answer.Get());
}

void GroupService::DeleteContactGroups(ServiceHub& hub, std::uint32_t userId,
                                       const InboundPacket& request) {
  RequestReader reader(request);
  std::uint32_t transactionId = 0, count = 0;
  if (!reader.U32(transactionId) || !reader.U32(count)) return;
  std::vector<std::uint32_t> keys;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t key = 0, sid = 0;
    if (!reader.U32(key) || !reader.U32(sid)) return;
    keys.push_back(key);
  }
  // Deleting keeps the row and sets state 1 with a new time. SendContactGroups can then report the
  // deletion to a client that still has the group; a removed row would simply be missing from its
  // list.
  const std::uint32_t time = NextTime();
  std::uint32_t state = 0;
  for (const std::uint32_t key : keys) {
    if (Run(m_directory.Database(),
            "UPDATE contact_group SET state=1,update_time=? WHERE owner_id=? AND "
            "pc_id=? AND state=0",
            time, userId, key) == 0)
      state = 3;
  }
  // Unlike the answer to an update, this one carries no time.
  BodyBytes answer;
  answer.U32(transactionId).U32(state);
  hub.Answer(CMDG_CUSTOM_GROUP_DELETE_ANSWER, answer.Get());
}

void GroupService::SendContactGroups(ServiceHub& hub, std::uint32_t userId,
                                     const InboundPacket& request) {
  std::uint32_t since = 0;
  RequestReader(request).U32(since);
  // Deleted groups are selected too, as the client has to hear of them. The comparison is strict,
  // so a group stamped exactly with since is not sent again.
  SqlStatement query(m_directory.Database(),
                     "SELECT sid,pc_id,state,update_time,orderid,chatid,name,member FROM "
                     "contact_group WHERE owner_id=? AND update_time>? ORDER BY orderid");
  query.Bind(1, userId);
  query.Bind(2, since);
  BodyBytes entries;
  std::uint32_t count = 0;
  while (query.Step()) {
    ++count;
    const auto state = static_cast<std::uint16_t>(query.Int(2));
    entries.U32(static_cast<std::uint32_t>(query.Int(0)))
        .U32(static_cast<std::uint32_t>(query.Int(1)))
        .U16(state)
        .U32(static_cast<std::uint32_t>(query.Int(3)));
    // A deleted group ends after its time: the reader has to look at the state before it expects
    // order, chat id and texts. It is already included in count.
    if (state != 0) continue;
    entries.U32(static_cast<std::uint32_t>(query.Int(4)))
        .U32(static_cast<std::uint32_t>(query.Int(5)));
    ZeroEndedText(entries, query.Text(6));
    ZeroEndedText(entries, query.Text(7));
  }
  SendCountedList(hub, CMDG_CUSTOM_GROUPS, count, entries);
}

// ---- Public groups --------------------------------------------------------------------------

bool GroupService::LoadGroup(std::uint32_t id, Group& group) const {
  // Succeeds for dismissed groups as well, so callers that need a group in force have to test for
  // state 1 themselves.
  SqlStatement query(m_directory.Database(),
                     "SELECT name,synopsis,validate_type,state,update_time,creator_id FROM "
                     "chat_group WHERE id=?");
  query.Bind(1, id);
  if (!query.Step()) return false;
  group = Group{};
  group.id = id;
  group.name = query.Text(0);
  group.synopsis = query.Text(1);
  group.validateType = static_cast<std::uint16_t>(query.Int(2));
  group.state = static_cast<std::uint16_t>(query.Int(3));
  group.updateTime = static_cast<std::uint32_t>(query.Int(4));
  // The creator is only the fallback: a member row with level 2 replaces him below, as happens
  // after a hand-over.
  group.master = static_cast<std::uint32_t>(query.Int(5));
  SqlStatement members(m_directory.Database(),
                       "SELECT person_id,level FROM group_member WHERE group_id=? ORDER BY "
                       "level DESC,person_id");
  members.Bind(1, id);
  while (members.Step()) {
    const auto person = static_cast<std::uint32_t>(members.Int(0));
    // Master and administrators are listed here too, so members holds everybody. Stored levels are
    // 2 for the master, 1 for an administrator and 0 for the rest.
    group.members.push_back(person);
    if (members.Int(1) == 2) group.master = person;
    if (members.Int(1) == 1) group.admins.push_back(person);
  }
  return true;
}

// Returns 0 for an outsider, 1 for an ordinary member, 2 for an administrator and 3 for the
// master, so that rights can be compared by size. These are neither the stored levels (0 to 2) nor
// the levels of SetMemberLevel requests, where 1 is the master. Membership is tested first, so a
// creator who is no longer a member has no role.
int GroupService::RoleOf(const Group& group, std::uint32_t userId) const {
  if (!Contains(group.members, userId)) return 0;
  if (group.master == userId) return 3;
  return Contains(group.admins, userId) ? 2 : 1;
}

// Stamps both the row and the loaded copy, so entries written from the copy afterwards carry the
// new time. Without it a change to the member table would not show up in a list request that asks
// for newer groups.
std::uint32_t GroupService::Touch(Group& group) {
  group.updateTime = NextTime();
  Run(m_directory.Database(), "UPDATE chat_group SET update_time=? WHERE id=?", group.updateTime,
      group.id);
  return group.updateTime;
}

// Goes by the loaded member list, not the table. RemoveMembers depends on this: the people it has
// just deleted are still in the copy and so receive the notice.
void GroupService::SendToMembers(ServiceHub& hub, const Group& group, std::uint16_t command,
                                 const std::vector<std::uint8_t>& body) {
  for (const std::uint32_t member : group.members)
    hub.SendTo(member, command, body);
}

namespace {

void WriteGroupEntry(BodyBytes& body, std::uint32_t id, std::uint16_t state,
                     std::uint32_t updateTime) {
  body.U32(id).U16(state).U32(updateTime);
}

}  // namespace

// The id lists carry their counts in front. An administrator appears in both lists and the master
// in the member list too, because members holds everybody.
void GroupService::WriteGroupDetails(BodyBytes& body, const Group& group) {
  CountedText(body, group.name);
  CountedText(body, group.synopsis).U16(group.validateType).U16(0);
  body.U32(group.master).U32(static_cast<std::uint32_t>(group.admins.size())).U32s(group.admins);
  body.U32(static_cast<std::uint32_t>(group.members.size())).U32s(group.members);
}

// Sends a list of one under the same command as SendGroupList, so the client can take it in the
// same way. It uses SendTo because the receiver need not be the one who sent the request: an
// administrator's approval brings it to the applicant.
void GroupService::SendGroupEntry(ServiceHub& hub, std::uint32_t userId, const Group& group) {
  BodyBytes list;
  list.U32(1);
  WriteGroupEntry(list, group.id, group.state, group.updateTime);
  WriteGroupDetails(list, group);
  hub.SendTo(userId, CMDG_PUBLIC_GROUPS, list.Get());
}

void GroupService::SendGroupList(ServiceHub& hub, std::uint32_t userId,
                                 const InboundPacket& request) {
  RequestReader reader(request);
  std::uint32_t since = 0, count = 0;
  std::vector<std::uint32_t> held;
  if (!reader.U32(since) || !reader.U32(count) || !reader.Ids(count, held)) return;
  // The groups the user belongs to that changed since then, and the groups the client holds
  // as valid that the user left or that were dismissed meanwhile.
  SqlStatement query(m_directory.Database(),
                     "SELECT g.id FROM chat_group g WHERE g.id IN (SELECT group_id FROM "
                     "group_member WHERE person_id=?) ORDER BY g.id");
  query.Bind(1, userId);
  std::vector<std::uint32_t> ids;
  while (query.Step())
    ids.push_back(static_cast<std::uint32_t>(query.Int(0)));
  // A super administrator gets every group of his organisation as well.
  std::vector<std::uint32_t> managed = GroupsManagedBy(m_directory, userId);
  if (!managed.empty()) {
    // Both lists can name the same group, and unique drops only neighbouring duplicates, so the
    // sort has to come first: {5, 9} and {9, 12} become {5, 9, 12}.
    managed.insert(managed.end(), ids.begin(), ids.end());
    std::sort(managed.begin(), managed.end());
    managed.erase(std::unique(managed.begin(), managed.end()), managed.end());
    ids = std::move(managed);
  }
  BodyBytes entries;
  std::uint32_t sent = 0;
  auto write = [&](const Group& group) {
    ++sent;
    // A group the user no longer belongs to is reported dismissed only when it is; otherwise
    // with its member list, which no longer names the user.
    WriteGroupEntry(entries, group.id, group.state, group.updateTime);
    // A dismissed group ends after its time, much like a deleted contact group.
    if (group.state != 2) WriteGroupDetails(entries, group);
  };
  // Dismissing leaves the member rows in place, so a dismissed group still turns up here and is
  // sent with state 2 if its time is newer than since.
  for (const std::uint32_t id : ids) {
    Group group;
    if (LoadGroup(id, group) && group.updateTime > since) write(group);
  }
  // Groups the client holds but the user has no more part in are sent whatever their time. Ids
  // without a row are skipped, and ids handled by the loop above are not sent twice.
  for (const std::uint32_t id : held) {
    Group group;
    if (!Contains(ids, id) && LoadGroup(id, group)) write(group);
  }
  SendCountedList(hub, CMDG_PUBLIC_GROUPS, sent, entries);
}

void GroupService::CreateGroup(ServiceHub& hub, std::uint32_t userId,
                               const InboundPacket& request) {
  RequestReader reader(request);
  std::uint32_t transactionId = 0;
  std::uint16_t validateType = 0;
  std::string name, synopsis;
  if (!reader.U32(transactionId) || !reader.U16(validateType) || !reader.Field(61, name) ||
      !reader.Field(769, synopsis)) {
    ServiceLog("groups: short create request of user %u dropped", userId);
    return;
  }
  const auto organisation = OrganisationOf(m_directory, userId);
  // A group belongs to the organisation of its creator, so a user without one cannot create any.
  // Validation types run from 0 to 2; AskToJoin shows their effect.
  if (!organisation || name.empty() || validateType > 2) {
    hub.Answer(CMDG_GROUP_CREATE_ANSWER, AdminAnswer(transactionId, 0, kFailed, 0));
    return;
  }
  SqlStatement next(m_directory.Database(), "SELECT max(id) FROM chat_group");
  next.Step();
  // Takes the number after the highest one, but not below kFirstGroupId, which also covers an
  // empty table. With 41 as the highest the new id is 42, unless kFirstGroupId is larger.
  // Dismissed groups keep their rows and therefore their numbers.
  const auto id = std::max(kFirstGroupId, static_cast<std::uint32_t>(next.Int(0)) + 1);
  const std::uint32_t time = NextTime();
  Run(m_directory.Database(),
      "INSERT INTO chat_group(id,org_id,name,creator_id,synopsis,validate_type,"
      "state,update_time) VALUES(?,?,?,?,?,?,1,?)",
      id, *organisation, name, userId, synopsis, validateType, time);
  // Level 2 makes the creator the master. Without this row he would not be a member, and RoleOf
  // would give him no rights in his own group.
  Run(m_directory.Database(), "INSERT INTO group_member(group_id,person_id,level) VALUES(?,?,2)",
      id, userId);
  hub.Answer(CMDG_GROUP_CREATE_ANSWER, AdminAnswer(transactionId, id, 0, time));
}

void GroupService::ModifyGroup(ServiceHub& hub, std::uint32_t userId,
                               const InboundPacket& request) {
  RequestReader reader(request);
  std::uint32_t transactionId = 0, sid = 0;
  std::uint16_t validateType = 0;
  std::string name, synopsis;
  if (!reader.U32(transactionId) || !reader.U32(sid) || !reader.U16(validateType) ||
      !reader.Field(61, name) || !reader.Field(769, synopsis))
    return;
  Group group;
  // The first test that fails decides the code, so a missing group is reported before missing
  // rights, and those before bad values.
  std::uint16_t result = 0;
  if (!LoadGroup(sid, group) || group.state != 1)
    result = kNoGroup;
  else if (RoleOf(group, userId) < 2)
    result = kNoRight;
  else if (name.empty() || validateType > 2)
    result = kFailed;
  if (result != 0) {
    hub.Answer(CMDG_GROUP_MODIFY_ANSWER, AdminAnswer(transactionId, sid, result, 0));
    return;
  }
  const std::uint32_t time = NextTime();
  Run(m_directory.Database(),
      "UPDATE chat_group SET name=?,synopsis=?,validate_type=?,update_time=? "
      "WHERE id=?",
      name, synopsis, validateType, time, sid);
  hub.Answer(CMDG_GROUP_MODIFY_ANSWER, AdminAnswer(transactionId, sid, 0, time));
  // Built from the request's values, because the loaded group still holds the old name and
  // synopsis. It goes to the operator as well if he is a member, after his answer.
  BodyBytes notice;
  notice.U32(sid).U32(time).U16(validateType);
  FixedText(notice, name, 61);
  FixedText(notice, synopsis, 769);
  SendToMembers(hub, group, CMDG_GROUP_CHANGED, notice.Get());
}

void GroupService::DismissGroup(ServiceHub& hub, std::uint32_t userId,
                                const InboundPacket& request) {
  RequestReader reader(request);
  std::uint32_t transactionId = 0, sid = 0;
  if (!reader.U32(transactionId) || !reader.U32(sid)) return;
  Group group;
  std::uint16_t result = 0;
  if (!LoadGroup(sid, group) || group.state != 1)
    result = kNoGroup;
  else if (RoleOf(group, userId) != 3 && !IsSuperAdminOfGroup(m_directory, userId, sid))
    result = kNoRight;
  if (result != 0) {
    hub.Answer(CMDG_GROUP_DISMISS_ANSWER, AdminAnswer(transactionId, sid, result, 0));
    return;
  }
  // Only the state changes; group and member rows stay, so that members who are offline now learn
  // of it from their next group list. Touch then gives the dismissal a time newer than the one
  // they know.
  Run(m_directory.Database(), "UPDATE chat_group SET state=2 WHERE id=?", sid);
  const std::uint32_t time = Touch(group);
  hub.Answer(CMDG_GROUP_DISMISS_ANSWER, AdminAnswer(transactionId, sid, 0, time));
  BodyBytes notice;
  notice.U32(sid).U32(time);
  SendToMembers(hub, group, CMDG_GROUP_DISMISSED, notice.Get());
}

void GroupService::InviteMembers(ServiceHub& hub, std::uint32_t userId,
                                 const InboundPacket& request) {
  RequestReader reader(request);
  std::uint32_t transactionId = 0, sid = 0, count = 0;
  std::vector<std::uint32_t> invited;
  if (!reader.U32(transactionId) || !reader.U32(sid) || !reader.U32(count) ||
      !reader.Ids(count, invited))
    return;
  Group group;
  std::uint16_t result = 0;
  if (!LoadGroup(sid, group) || group.state != 1)
    result = kNoGroup;
  else if (RoleOf(group, userId) < 2)
    result = kNoRight;
  else if (group.members.size() + invited.size() > kMaxMembers)
    result = kFailed;
  // Differs from AdminAnswer by a zero u32 in front of the group id and by having none at the end.
  auto answer = [&](std::uint16_t code, std::uint32_t time) {
    BodyBytes body;
    body.U32(transactionId).U32(0).U32(sid).U16(code).U16(0).U32(time);
    hub.Answer(CMDG_GROUP_INVITE_ANSWER, body.Get());
  };
  if (result != 0) {
    answer(result, 0);
    return;
  }
  // From here the answer will be 0, even if some or all of the invited are passed over below.
  const std::string operatorName = PersonName(userId);
  for (const std::uint32_t invitee : invited) {
    if (Contains(group.members, invitee) ||
        OrganisationOf(m_directory, invitee) != OrganisationOf(m_directory, userId))
      continue;
    // The request has to be stored first, since its id is part of the message.
    const std::uint32_t requestId = AddRequest(kInvitation, sid, invitee, userId, {});
    BodyBytes invitation;
    // The two leading zeros keep room for the message id, which SendVerification fills in. The
    // body comes to 24 + 257 + 61 + 769 + 1 = 1112 bytes.
    invitation.U32(0).U32(0).U32(requestId).U32(sid).U32(invitee).U32(userId);
    FixedText(invitation, operatorName, 257);
    FixedText(invitation, group.name, 61);
    FixedText(invitation, group.synopsis, 769);
    FixedText(invitation, {}, 1);  // the unused last byte of the 1124
    SendVerification(hub, CMDG_GROUP_INVITATION, invitation.Get(), {invitee}, userId);
  }
  // An invitation does not change the group, so its time is returned as it was.
  answer(0, group.updateTime);
}

std::uint32_t GroupService::AddRequest(int kind, std::uint32_t groupId, std::uint32_t userId,
                                       std::uint32_t operatorId, const std::string& message) {
  Run(m_directory.Database(),
      "INSERT INTO group_request(kind,group_id,user_id,operator_id,message) "
      "VALUES(?,?,?,?,?)",
      kind, groupId, userId, operatorId, message);
  // The id column is the rowid, so this is the new request's id. It has to be read before anything
  // else is inserted on this connection.
  return static_cast<std::uint32_t>(sqlite3_last_insert_rowid(m_directory.Database()));
}

// Expects a group in force with room left and a user who is not yet a member: AskToJoin and
// AnswerRequest check this beforehand, and nothing is checked again here.
void GroupService::AddMember(ServiceHub& hub, Group& group, std::uint32_t userId,
                             std::uint32_t requestId) {
  Run(m_directory.Database(),
      "INSERT OR IGNORE INTO group_member(group_id,person_id,level) VALUES(?,?,0)", group.id,
      userId);
  // The copy separates the two audiences: earlier members are told only of the one addition, while
  // the newcomer gets the whole group. Touch comes before both messages so that they carry the new
  // time.
  const std::vector<std::uint32_t> before = group.members;
  group.members.push_back(userId);
  const std::uint32_t time = Touch(group);
  BodyBytes joined;
  joined.U32(time).U32(0).U32(0).U32(group.id).U32(1).U32(userId);
  for (const std::uint32_t member : before)
    hub.SendTo(member, CMDG_GROUP_MEMBERS_ADDED, joined.Get());
  SendGroupEntry(hub, userId, group);
  BodyBytes notice;
  // The request id is 0 when the user joined an open group without asking.
  notice.U32(0).U32(0).U32(userId).U32(group.id).U32(requestId);
  FixedText(notice, PersonName(userId), 257);
  FixedText(notice, {}, 3);  // the unused bytes up to 292
  std::vector<std::uint32_t> administrators;
  for (const std::uint32_t member : before)
    if (RoleOf(group, member) >= 2) administrators.push_back(member);
  SendVerification(hub, CMDG_GROUP_MEMBER_JOINED, notice.Get(), administrators, std::nullopt);
}

// Expects a body that starts with eight spare bytes and writes the message id over them, high half
// first: id 0x100000002 becomes 00 00 00 01 00 00 00 02. The body is taken by value because of
// this. One id serves all receivers and the author's copy.
void GroupService::SendVerification(ServiceHub& hub, std::uint16_t command,
                                    std::vector<std::uint8_t> body,
                                    const std::vector<std::uint32_t>& receivers,
                                    std::optional<std::uint32_t> author) {
  const std::uint64_t messageId = m_nextMessageId();
  StoreU32BE(body.data(), static_cast<std::uint32_t>(messageId >> 32));
  StoreU32BE(body.data() + 4, static_cast<std::uint32_t>(messageId));
  const auto time = static_cast<std::uint32_t>(std::time(nullptr));
  // Kept as the client reads a received one: the whole message, header included.
  const auto keep = [&](std::uint32_t user, std::uint32_t own) {
    m_store.Keep(user, StoredMessage{messageId, kVerificationMessageType, own, time,
                                     BuildPacket(command, 0, user, body)});
  };
  // Each receiver's message is stored as well as sent, marked 0 for received. The author gets no
  // packet, only a stored copy marked 1 as his own.
  for (const std::uint32_t receiver : receivers) {
    hub.SendTo(receiver, command, body);
    keep(receiver, 0);
  }
  if (author) keep(*author, 1);
}

void GroupService::RemoveMembers(ServiceHub& hub, std::uint32_t userId,
                                 const InboundPacket& request) {
  RequestReader reader(request);
  std::uint32_t transactionId = 0, sid = 0, count = 0;
  std::vector<std::uint32_t> removed;
  if (!reader.U32(transactionId) || !reader.U32(sid) || !reader.U32(count) ||
      !reader.Ids(count, removed) || removed.empty())
    return;
  Group group;
  std::uint16_t result = 0;
  // The value -1 stands for a group that is missing or dismissed, which keeps it apart from role
  // 0, a user who is not a member.
  const int role = LoadGroup(sid, group) && group.state == 1 ? RoleOf(group, userId) : -1;
  if (role < 0) result = kNoGroup;
  // Everything is checked before the first deletion, so one id that may not be removed refuses the
  // whole request.
  for (const std::uint32_t id : removed) {
    if (result != 0) break;
    const int target = RoleOf(group, id);
    if (target == 0) {
      result = kFailed;
    } else if (id == userId) {
      // Ordinary members and administrators may name themselves, which is how they leave the
      // group.
      if (role == 3) result = kNoRight;  // the master hands the group over before leaving
    } else if (role < 2 || target >= role) {
      result = kNoRight;  // administrators remove ordinary members, the master anybody
    }
  }
  if (result != 0) {
    hub.Answer(CMDG_GROUP_REMOVE_ANSWER, AdminAnswer(transactionId, sid, result, 0));
    return;
  }
  // The loaded group is left as it is, since the notice below still has to reach the people
  // removed here.
  for (const std::uint32_t id : removed) {
    Run(m_directory.Database(), "DELETE FROM group_member WHERE group_id=? AND person_id=?", sid,
        id);
  }
  const std::uint32_t time = Touch(group);
  hub.Answer(CMDG_GROUP_REMOVE_ANSWER, AdminAnswer(transactionId, sid, 0, time));
  BodyBytes notice;
  notice.U32(time).U32(sid).U32(static_cast<std::uint32_t>(removed.size()));
  for (const std::uint32_t id : removed)
    notice.U32(id);
  SendToMembers(hub, group, CMDG_GROUP_MEMBERS_REMOVED, notice.Get());
}

// In the request level 1 is the master, 2 an administrator and 3 an ordinary member, while the
// table stores 2, 1 and 0 for them. The notices use the request's numbering.
void GroupService::SetMemberLevel(ServiceHub& hub, std::uint32_t userId,
                                  const InboundPacket& request) {
  RequestReader reader(request);
  std::uint32_t transactionId = 0, sid = 0, memberId = 0;
  std::uint16_t level = 0;
  if (!reader.U32(transactionId) || !reader.U32(sid) || !reader.U32(memberId) || !reader.U16(level))
    return;
  Group group;
  std::uint16_t result = 0;
  if (!LoadGroup(sid, group) || group.state != 1) {
    result = kNoGroup;
  } else if (RoleOf(group, memberId) == 0 || level < 1 || level > 3) {
    result = kFailed;
  } else if (RoleOf(group, userId) != 3 && !(memberId == userId && level == 3) &&
             !IsSuperAdminOfGroup(m_directory, userId, sid)) {
    // Only the master (or a super administrator of the organisation) hands the group over and
    // names administrators; anybody else may step down.
    result = kNoRight;
  } else if (memberId == group.master && level != 1) {
    // The master leaves his place only by handing the group over.
    result = kFailed;
  } else if (level == 2 && !Contains(group.admins, memberId) &&
             group.admins.size() >= kMaxAdministrators) {
    // The limit counts only newly named administrators: somebody who already is one passes even
    // when the places are full.
    result = kFailed;
  }
  if (result != 0) {
    hub.Answer(CMDG_GROUP_SET_LEVEL_ANSWER, AdminAnswer(transactionId, sid, result, 0));
    return;
  }
  auto setLevel = [&](std::uint32_t person, int stored) {
    Run(m_directory.Database(), "UPDATE group_member SET level=? WHERE group_id=? AND person_id=?",
        stored, sid, person);
  };
  // A hand-over is one request: the old master takes the place the new master held (an
  // administrator's place stays filled), so the group never has no master or two.
  const bool handOverFromAdmin = level == 1 && Contains(group.admins, memberId);
  if (level == 1) {
    // The old master is written first. If the master hands the group to himself, the second write
    // gives him level 2 back; in the opposite order he would end as an ordinary member.
    setLevel(group.master, handOverFromAdmin ? 1 : 0);
    setLevel(memberId, 2);
  } else {
    setLevel(memberId, level == 2 ? 1 : 0);
  }
  const std::uint32_t time = Touch(group);
  hub.Answer(CMDG_GROUP_SET_LEVEL_ANSWER, AdminAnswer(transactionId, sid, 0, time));
  auto tell = [&](std::uint32_t person, std::uint16_t newLevel) {
    BodyBytes notice;
    notice.U32(0).U32(sid).U32(person).U16(newLevel).U16(0).U32(time);
    SendToMembers(hub, group, CMDG_GROUP_LEVEL_CHANGED, notice.Get());
  };
  // group still holds the roles from before the change, so group.master is the old master. If
  // master 10 hands over to administrator 20, the members hear of 20 with level 1 and then of 10
  // with level 2. A hand-over to an ordinary member sends only the first notice.
  tell(memberId, level);
  if (handOverFromAdmin) tell(group.master, 2);
}

void GroupService::FindGroups(ServiceHub& hub, std::uint32_t userId, const InboundPacket& request) {
  RequestReader reader(request);
  std::uint32_t transactionId = 0, number = 0;
  std::uint16_t unused = 0;
  std::string text;
  if (!reader.U32(transactionId) || !reader.U32(number) || !reader.U16(unused) ||
      !reader.Field(61, text))
    return;
  // Groups of the user's organisation in force, by number or by a part of the name.
  SqlStatement query(m_directory.Database(),
                     "SELECT id FROM chat_group WHERE state=1 AND org_id=? AND (id=? OR "
                     "(?<>'' AND instr(name,?)>0)) ORDER BY id LIMIT 50");
  query.Bind(1, OrganisationOf(m_directory, userId).value_or(0));
  query.Bind(2, number);
  // The text is bound twice, for the test that it is not empty and for the search. SQLite's instr
  // finds an empty text in any name, so without that test a search by number alone would return
  // other groups too.
  query.Bind(3, text);
  query.Bind(4, text);
  BodyBytes entries;
  std::uint32_t count = 0;
  while (query.Step()) {
    Group group;
    if (!LoadGroup(static_cast<std::uint32_t>(query.Int(0)), group)) continue;
    ++count;
    CountedText(entries.U32(group.id), group.name);
    CountedText(entries, group.synopsis).U16(group.validateType).U32(group.master);
    CountedText(entries, PersonName(group.master));
  }
  // The count stands in front of the entries, so they are collected in a body of their own first.
  BodyBytes answer;
  answer.U32(transactionId).U32(count).Bytes(entries.Get());
  hub.Answer(CMDG_GROUP_FIND_ANSWER, answer.Get());
}

void GroupService::AskToJoin(ServiceHub& hub, std::uint32_t userId, const InboundPacket& request) {
  RequestReader reader(request);
  std::uint32_t transactionId = 0, sid = 0;
  std::string message;
  if (!reader.U32(transactionId) || !reader.U32(sid) || !reader.Field(193, message)) return;
  Group group;
  // The codes are 3 for no such group, 7 for already a member, 5 for a group that takes no
  // requests (type 2), 4 for full, 6 for waiting for approval (type 1) and 0 for joined at once
  // (type 0). A full group of type 1 gives 4, so no request is stored for it.
  std::uint16_t result = 0;
  if (!LoadGroup(sid, group) || group.state != 1)
    result = 3;
  else if (RoleOf(group, userId) != 0)
    result = 7;
  else if (group.validateType == 2)
    result = 5;
  else if (group.members.size() >= kMaxMembers)
    result = 4;
  else if (group.validateType == 1)
    result = 6;
  BodyBytes answer;
  answer.U32(transactionId).U32(sid).U32(0).U16(result).U16(0).U32(0);
  // The answer goes out before AddMember, so the client knows it was accepted before the group
  // itself arrives.
  hub.Answer(CMDG_GROUP_JOIN_ANSWER, answer.Get());
  if (result == 0) {
    AddMember(hub, group, userId, 0);
  } else if (result == 6) {
    // The applicant is both the user and the operator of his own request. AnswerRequest later
    // reads him back as the one to add.
    const std::uint32_t requestId = AddRequest(kJoinRequest, sid, userId, userId, message);
    BodyBytes notice;
    notice.U32(0).U32(0).U32(userId).U32(sid).U32(requestId);
    FixedText(notice, PersonName(userId), 257);
    FixedText(notice, message, 193);
    FixedText(notice, {}, 2);  // the unused bytes up to 484
    std::vector<std::uint32_t> administrators;
    for (const std::uint32_t member : group.members)
      if (RoleOf(group, member) >= 2) administrators.push_back(member);
    SendVerification(hub, CMDG_GROUP_JOIN_REQUEST, notice.Get(), administrators, userId);
  }
}

void GroupService::AnswerRequest(ServiceHub& hub, std::uint32_t userId,
                                 const InboundPacket& request) {
  RequestReader reader(request);
  std::uint32_t transactionId = 0, itemId = 0;
  std::uint16_t answer = 0;
  if (!reader.U32(transactionId) || !reader.U32(itemId) || !reader.U16(answer)) return;
  // An invitation is answered by its invitee with the group's id; a join request by an
  // administrator of its group with the request's id.
  SqlStatement query(m_directory.Database(),
                     "SELECT id,kind,group_id,user_id,state FROM group_request WHERE "
                     "(kind=? AND group_id=? AND user_id=? AND state=?) OR (kind=? AND id=?) "
                     "ORDER BY kind,id DESC LIMIT 1");
  // One number can fit both kinds: 7 may be group 7 with an open invitation and also join request
  // 7. Sorting by kind prefers the invitation, and by falling id the newest one. Join requests are
  // found in any state, so that a settled one can be reported as such.
  query.Bind(1, kInvitation);
  query.Bind(2, itemId);
  query.Bind(3, userId);
  query.Bind(4, kPending);
  query.Bind(5, kJoinRequest);
  query.Bind(6, itemId);
  // Stays 5 if nothing matches, for example when the invitation has already been answered.
  std::uint16_t result = 5;
  std::optional<std::uint32_t> requestId, applicant;
  int kind = -1, state = -1;
  Group group;
  if (query.Step()) {
    requestId = static_cast<std::uint32_t>(query.Int(0));
    kind = static_cast<int>(query.Int(1));
    applicant = static_cast<std::uint32_t>(query.Int(3));
    state = static_cast<int>(query.Int(4));
    const bool loaded = LoadGroup(static_cast<std::uint32_t>(query.Int(2)), group);
    // Rights are tested before the group's and the request's state, so somebody who is not an
    // administrator gets 5 whatever became of the request.
    if (kind == kJoinRequest && (!loaded || RoleOf(group, userId) < 2)) {
      result = 5;  // only the group's administrators answer its join requests
    } else if (!loaded || group.state != 1) {
      result = 6;
    } else if (state == kAccepted) {
      result = 4;
    } else if (state == kRefused) {
      result = 3;
    } else if (answer == 0 && RoleOf(group, *applicant) != 0) {
      // The applicant has joined some other way in the meantime. The request is still closed as
      // accepted, and the role check at the end keeps him from being added twice.
      result = kind == kInvitation ? 1 : 0;
    } else if (answer == 0 && group.members.size() >= kMaxMembers) {
      // A full group leaves the request pending, so it can be accepted later when there is room. A
      // refusal is possible even now.
      result = 2;
    } else {
      // An accepted invitation gives 1; a refused one gives 0, as does a join request answered
      // either way.
      result = answer == 0 && kind == kInvitation ? 1 : 0;
    }
  }
  // 0 and 1 are the two results that settle a request. The others only go into the reply and
  // change nothing.
  const bool done = (result == 0 || result == 1) && state == kPending;
  if (done) {
    Run(m_directory.Database(), "UPDATE group_request SET state=? WHERE id=?",
        answer == 0 ? kAccepted : kRefused, *requestId);
  }
  BodyBytes reply;
  reply.U32(transactionId).U32(itemId).U32(0).U16(answer).U16(result).U32(0);
  hub.Answer(CMDG_GROUP_VERIFY_REPLY_ANSWER, reply.Get());
  if (!done) return;
  // Only the applicant of a join request is told the outcome. A refused invitation ends with the
  // reply to the invitee.
  if (kind == kJoinRequest) {
    BodyBytes notice;
    notice.U32(0).U32(0).U32(userId).U32(group.id).U32(*requestId).U16(answer);
    FixedText(notice, group.name, 257);
    FixedText(notice, {}, 1);  // the unused last byte of the 292
    SendVerification(hub, CMDG_GROUP_JOIN_ANSWERED, notice.Get(), {*applicant}, std::nullopt);
  }
  // Runs last, so the applicant reads that he was accepted before the group arrives. The capacity
  // was checked above on the same loaded group.
  if (answer == 0 && RoleOf(group, *applicant) == 0) AddMember(hub, group, *applicant, *requestId);
}
