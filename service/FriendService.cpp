/*
 * Handles friend and friend-group requests by reading the fields, checking them against the
 * directory database, writing the change and answering through the hub. A request whose fields
 * cannot all be read is dropped without an answer. A friendship row belongs to one owner, so two
 * people who list each other have two rows, and a handler decides for each side separately.
 * Removed friends and deleted groups stay in their tables as marked rows with a new update time,
 * which is how the list requests can report removals since a given time. Notices to the other
 * person go through Deliver, while the user's own clients are told with a sync notice to fetch the
 * lists again.
 */
#include "FriendService.h"

#include <QByteArray>

#include <string>
#include <vector>

#include "BodyBytes.h"
#include "BodyTexts.h"
#include "CommandNumbers.h"
#include "CountedList.h"
#include "RequestReader.h"
#include "SqlStatement.h"
#include "SyncNotice.h"
#include "Utf8Fields.h"

namespace {

// Answers of the add-friend request 188.
constexpr std::uint16_t kAdded = 0;
constexpr std::uint16_t kAsked = 1;
// Only for an id without a person row; a disabled person gives kDisabled instead.
constexpr std::uint16_t kNoSuchPerson = 2;
constexpr std::uint16_t kAlreadyFriend = 4;
// The starting value in OnFriendRequest, so it also covers a validation type that is neither open
// nor ask.
constexpr std::uint16_t kRefused = 5;
constexpr std::uint16_t kDisabled = 7;
// Answers of 190.
constexpr std::uint16_t kAnswerDone = 0;
// Also given when the requester still exists but is disabled.
constexpr std::uint16_t kRequesterGone = 1;
constexpr std::uint16_t kNoSuchRequest = 3;
constexpr std::uint16_t kAnswerFailed = 5;
// Answers of 184, 180, 182, 192.
constexpr std::uint16_t kFailed = 2;
constexpr std::uint16_t kNoSuchGroup = 3;
constexpr std::uint16_t kNotAFriend = 1;

// Used both for reading the message from a request and for fitting it into a notice, so the two
// widths stay equal.
constexpr std::size_t kMessageField = 193;
constexpr std::size_t kGroupNameField = 60;
// Friend notices carry ids of their own number space: high word 1, low word from the request.
constexpr std::uint32_t kNoticeIdHigh = 1;

// Shared layout of the request and reply notices. In a request notice, value is the request id and
// code is 1 when an answer is awaited, or 0 when the friend was added at once. In a reply notice,
// value is the requester's group and code is the answer given.
std::vector<std::uint8_t> FriendNotice(std::uint32_t noticeLow, std::uint32_t contactId,
                                       std::uint32_t value, std::uint16_t code,
                                       const std::string& message, std::uint32_t time) {
  BodyBytes body;
  body.U32(kNoticeIdHigh).U32(noticeLow).U32(contactId).U32(value).U16(code);
  body.Bytes(AsBytes(Fitted(QByteArray::fromStdString(message), kMessageField))).U32(time);
  return body.Get();
}

// The answer of moving friends (185) and of changing groups (181): {transaction, result u16,
// -, time}.
void SendGroupsAnswer(ServiceHub& hub, std::uint16_t command, std::uint32_t transactionId,
                      std::uint16_t result, std::uint32_t time) {
  BodyBytes body;
  body.U32(transactionId).U16(result).U16(0).U32(time);
  hub.Answer(command, body.Get());
}

}  // namespace

// The primary key on (owner_id, friend_id) is what lets SetFriendship replace a row instead of
// adding a second one. AUTOINCREMENT starts at 1 and does not reuse ids, so 0 stays free to mean
// "no group" or "no request", and the id of a deleted group is never given to a new one.
FriendService::FriendService(Directory& directory)
    : m_directory(directory), m_settings(directory), m_pending(directory, "friend_notice") {
  m_directory.Execute(
      "CREATE TABLE IF NOT EXISTS friend_group(id INTEGER PRIMARY KEY AUTOINCREMENT, "
      "owner_id INTEGER, name TEXT, order_id INTEGER, deleted INTEGER DEFAULT 0, "
      "update_time INTEGER);"
      "CREATE TABLE IF NOT EXISTS friendship(owner_id INTEGER, friend_id INTEGER, "
      "group_id INTEGER, state INTEGER, update_time INTEGER, PRIMARY KEY(owner_id, friend_id));"
      "CREATE TABLE IF NOT EXISTS friend_request(id INTEGER PRIMARY KEY AUTOINCREMENT, "
      "requester_id INTEGER, target_id INTEGER, group_id INTEGER, message TEXT, "
      "state INTEGER, time INTEGER);");
}

void FriendService::OnSignedIn(ServiceHub& hub, std::uint32_t userId) {
  m_pending.HandOver(hub, userId);
}

void FriendService::Deliver(ServiceHub& hub, std::uint32_t userId, std::uint16_t command,
                            std::span<const std::uint8_t> body) {
  // A SendTo result of 0 is taken as offline. The command is kept with the body so that OnSignedIn
  // can hand over the same notice later.
  if (hub.SendTo(userId, command, body) == 0) m_pending.Keep(userId, command, body);
}

int FriendService::PersonState(std::uint32_t userId) const {
  SqlStatement query(m_directory.Database(), "SELECT disabled FROM person WHERE id=?");
  query.Bind(1, std::int64_t{userId});
  if (!query.Step()) return 0;
  return query.Int(0) != 0 ? 2 : 1;
}

bool FriendService::IsFriendOf(std::uint32_t ownerId, std::uint32_t friendId) const {
  return HasFriend(m_directory, ownerId, friendId);
}

// Looks in one direction only: a true result for (A, B) says nothing about (B, A). Rows with state
// 0 are former friends and do not count.
bool HasFriend(Directory& directory, std::uint32_t ownerId, std::uint32_t friendId) {
  SqlStatement query(directory.Database(),
                     "SELECT 1 FROM friendship WHERE owner_id=? AND friend_id=? AND state=1");
  query.Bind(1, std::int64_t{ownerId});
  query.Bind(2, std::int64_t{friendId});
  return query.Step();
}

bool FriendService::IsOwnGroup(std::uint32_t ownerId, std::uint32_t groupId) const {
  // Group 0 passes for any owner because it means "no group". Callers that change the group itself
  // must therefore reject 0 on their own, as OnUpdateGroups and OnDeleteGroups do.
  if (groupId == 0) return true;
  SqlStatement query(m_directory.Database(),
                     "SELECT 1 FROM friend_group WHERE id=? AND owner_id=? AND deleted=0");
  query.Bind(1, std::int64_t{groupId});
  query.Bind(2, std::int64_t{ownerId});
  return query.Step();
}

// Writes the whole row for one direction, creating it when there is none, so a caller that must
// not create a friendship has to check IsFriendOf first. State 1 is a friend. State 0 marks a
// removed one, and that row has to stay, since OnFriendList reports the removal from it.
void FriendService::SetFriendship(std::uint32_t ownerId, std::uint32_t friendId,
                                  std::uint32_t groupId, std::uint32_t state, std::uint32_t time) {
  SqlStatement save(m_directory.Database(),
                    "INSERT OR REPLACE INTO friendship(owner_id,friend_id,group_id,state,"
                    "update_time) VALUES(?,?,?,?,?)");
  save.Bind(1, std::int64_t{ownerId});
  save.Bind(2, std::int64_t{friendId});
  save.Bind(3, std::int64_t{groupId});
  save.Bind(4, std::int64_t{state});
  save.Bind(5, std::int64_t{time});
  save.Step();
}

// Only kind 2 yields results; for another kind the answer repeats the kind with a count of 0.
void FriendService::OnValidateQuery(ServiceHub& hub, std::uint32_t /*senderId*/,
                                    const InboundPacket& request) {
  RequestReader reader(request);
  std::uint32_t kind = 0;
  std::uint32_t count = 0;
  std::vector<std::uint32_t> ids;
  if (!reader.U32(kind) || !reader.U32(count) || !reader.Ids(count, ids)) return;
  std::vector<std::uint32_t> pairs;
  if (kind == 2) {
    for (std::uint32_t id : ids) {
      // Unknown ids are left out, so the answer may hold fewer entries than were asked for. With
      // ids 5 and 6 where 6 does not exist, pairs holds two values and the count sent is 2 / 2 =
      // 1. Disabled people are still reported.
      if (PersonState(id) == 0) continue;
      pairs.push_back(id);
      pairs.push_back(m_settings.Load(id).friendValidateType);
    }
  }
  BodyBytes body;
  body.U32(kind).U32(static_cast<std::uint32_t>(pairs.size() / 2)).U32s(pairs);
  hub.Answer(CMDG_CONTACT_SEARCH_ANSWER, body.Get());
}

// Walks a chain of checks in which the first match decides the result: the target's state, the
// sender's own input, an existing friendship, then the target's validation type. Only the open and
// ask cases write anything, and the answer goes out in all cases.
void FriendService::OnFriendRequest(ServiceHub& hub, std::uint32_t senderId,
                                    const InboundPacket& request) {
  RequestReader reader(request);
  std::uint32_t transactionId = 0;
  std::uint32_t targetId = 0;
  std::uint32_t groupId = 0;
  std::string message;
  if (!reader.U32(transactionId) || !reader.U32(targetId) || !reader.U32(groupId) ||
      !reader.Field(kMessageField, message))
    return;
  // Taken once, so the stored row, the notice and the answer carry the same time.
  const std::uint32_t time = m_clock.Next();
  const int target = PersonState(targetId);
  // Settings are loaded only for an enabled target. The 0 used otherwise is never compared,
  // because the first two branches catch those cases.
  const std::uint32_t type = target == 1 ? m_settings.Load(targetId).friendValidateType : 0;
  std::uint16_t result = kRefused;
  if (target == 0) {
    result = kNoSuchPerson;
  } else if (target == 2) {
    result = kDisabled;
  } else if (targetId == senderId || !IsOwnGroup(senderId, groupId)) {
    result = kRefused;
  } else if (IsFriendOf(senderId, targetId)) {
    result = kAlreadyFriend;
  } else if (type == kValidateOpen) {
    result = kAdded;
    // Only the sender gains a friend here. The target's own list is unchanged, and the notice with
    // request id 0 tells them who added them.
    SetFriendship(senderId, targetId, groupId, 1, time);
    Deliver(hub, targetId, CMDG_FRIEND_REQUEST_NOTICE,
            FriendNotice(0, senderId, 0, 0, std::string(), time));
    SendSyncNotice(hub, senderId, kSyncFriends, time);
  } else if (type == kValidateAsk) {
    result = kAsked;
    // Stored with state 0, which means open. The sender's group is kept in the row because the
    // friendship is created only later, in OnAnswer.
    SqlStatement save(m_directory.Database(),
                      "INSERT INTO friend_request(requester_id,target_id,group_id,message,state,"
                      "time) VALUES(?,?,?,?,0,?)");
    save.Bind(1, std::int64_t{senderId});
    save.Bind(2, std::int64_t{targetId});
    save.Bind(3, std::int64_t{groupId});
    save.Bind(4, message);
    save.Bind(5, std::int64_t{time});
    save.Step();
    // Must be read before anything else inserts on this connection, including a notice that
    // Deliver may keep; otherwise the id could belong to another row.
    const auto requestId =
        static_cast<std::uint32_t>(sqlite3_last_insert_rowid(m_directory.Database()));
    // Each request has two notice ids: twice its id for the request and one more for the reply.
    // Request 7 uses 14 here and 15 in OnAnswer, so the two cannot collide with each other or with
    // those of another request.
    Deliver(hub, targetId, CMDG_FRIEND_REQUEST_NOTICE,
            FriendNotice(requestId * 2, senderId, requestId, 1, message, time));
  }
  BodyBytes body;
  body.U32(transactionId).U32(targetId).U32(groupId).U16(0).U16(result).U32(time);
  hub.Answer(CMDG_FRIEND_REQUEST_ANSWER, body.Get());
}

// Closes an open request with answer 0, 1 or 2. Answer 0 makes both people friends of each other,
// 1 gives only the requester a friend, and 2 refuses. When a check fails the request keeps state 0
// and can still be answered later.
void FriendService::OnAnswer(ServiceHub& hub, std::uint32_t senderId,
                             const InboundPacket& request) {
  RequestReader reader(request);
  std::uint32_t transactionId = 0;
  std::uint32_t requesterId = 0;
  std::uint32_t requestId = 0;
  std::uint32_t groupId = 0;
  std::uint16_t answer = 0;
  std::string message;
  if (!reader.U32(transactionId) || !reader.U32(requesterId) || !reader.U32(requestId) ||
      !reader.U32(groupId) || !reader.U16(answer) || !reader.Field(kMessageField, message))
    return;
  const std::uint32_t time = m_clock.Next();
  // Only the person asked may answer, and only a request still open.
  SqlStatement query(m_directory.Database(),
                     "SELECT group_id FROM friend_request WHERE id=? AND requester_id=? AND "
                     "target_id=? AND state=0");
  query.Bind(1, std::int64_t{requestId});
  query.Bind(2, std::int64_t{requesterId});
  query.Bind(3, std::int64_t{senderId});
  std::uint16_t result = kAnswerDone;
  std::uint32_t requesterGroup = 0;
  if (!query.Step()) {
    result = kNoSuchRequest;
  } else if (PersonState(requesterId) != 1) {
    // Checked only after the request was found, so a made-up requester id gives kNoSuchRequest
    // rather than showing whether that person exists.
    result = kRequesterGone;
  } else if (answer > 2 || (answer == 0 && !IsOwnGroup(senderId, groupId))) {
    // The group is where the answering person files the requester, so it matters only for answer
    // 0; with 1 or 2 a foreign group id is ignored.
    result = kAnswerFailed;
  } else {
    // The group the requester picked when asking, read while the statement still stands on its
    // row.
    requesterGroup = static_cast<std::uint32_t>(query.Int(0));
  }
  if (result == kAnswerDone) {
    SqlStatement close(m_directory.Database(), "UPDATE friend_request SET state=? WHERE id=?");
    // Answers 0 and 1 are both stored as 1 and a refusal as 2. Either value is nonzero, so the
    // lookup above cannot find this request a second time.
    close.Bind(1, std::int64_t{answer == 2 ? 2 : 1});
    close.Bind(2, std::int64_t{requestId});
    close.Step();
    if (answer != 2) SetFriendship(requesterId, senderId, requesterGroup, 1, time);
    if (answer == 0) SetFriendship(senderId, requesterId, groupId, 1, time);
    // The requester learns the outcome from this notice, refusals included, and gets no sync
    // notice here. The group is passed along so their client knows where the new friend belongs.
    Deliver(hub, requesterId, CMDG_FRIEND_REPLY_NOTICE,
            FriendNotice(requestId * 2 + 1, senderId, requesterGroup, answer, message, time));
    SendSyncNotice(hub, senderId, kSyncFriends, time);
  }
  BodyBytes body;
  body.U32(transactionId).U32(requesterId).U32(groupId).U16(answer).U16(result).U32(time);
  hub.Answer(CMDG_FRIEND_REPLY_ANSWER, body.Get());
}

// Removes the contact from the sender's list. A keep value of 0 also removes the sender from the
// contact's list; another value leaves that side as it is.
void FriendService::OnDelete(ServiceHub& hub, std::uint32_t senderId,
                             const InboundPacket& request) {
  RequestReader reader(request);
  std::uint32_t transactionId = 0;
  std::uint32_t contactId = 0;
  std::uint16_t keep = 1;
  if (!reader.U32(transactionId) || !reader.U32(contactId) || !reader.U16(keep)) return;
  const std::uint32_t time = m_clock.Next();
  std::uint16_t result = kNotAFriend;
  if (IsFriendOf(senderId, contactId)) {
    result = 0;
    SetFriendship(senderId, contactId, 0, 0, time);
    // The other direction may not exist, for example after an open add, and writing it regardless
    // would create a removal row for a friendship that never was. The contact is notified only
    // when their own list changed.
    if (keep == 0 && IsFriendOf(contactId, senderId)) {
      SetFriendship(contactId, senderId, 0, 0, time);
      SendSyncNotice(hub, contactId, kSyncFriends, time);
    }
    SendSyncNotice(hub, senderId, kSyncFriends, time);
  }
  BodyBytes body;
  body.U32(transactionId).U32(contactId).U16(result).U16(0).U32(time);
  hub.Answer(CMDG_FRIEND_DELETE_ANSWER, body.Get());
}

// Moves the listed friends into one group, or out of any group when groupId is 0.
void FriendService::OnMove(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request) {
  RequestReader reader(request);
  std::uint32_t transactionId = 0;
  std::uint32_t groupId = 0;
  std::uint32_t count = 0;
  std::vector<std::uint32_t> ids;
  if (!reader.U32(transactionId) || !reader.U32(groupId) || !reader.U32(count) ||
      !reader.Ids(count, ids))
    return;
  const std::uint32_t time = m_clock.Next();
  std::uint16_t result = kNoSuchGroup;
  if (IsOwnGroup(senderId, groupId)) {
    result = 0;
    for (std::uint32_t id : ids) {
      // Ids that are not friends are skipped while the result stays 0. Without the check
      // SetFriendship would insert a row and turn any listed id into a friend.
      if (IsFriendOf(senderId, id)) SetFriendship(senderId, id, groupId, 1, time);
    }
    SendSyncNotice(hub, senderId, kSyncFriends, time);
  }
  SendGroupsAnswer(hub, CMDG_FRIEND_MOVE_ANSWER, transactionId, result, time);
}

// Sends what changed after the given time, oldest change first. The comparison is strict, so a
// client passing the newest time it has seen does not get that entry again.
void FriendService::OnFriendList(ServiceHub& hub, std::uint32_t senderId,
                                 const InboundPacket& request) {
  RequestReader reader(request);
  std::uint32_t since = 0;
  if (!reader.U32(since)) return;
  std::vector<std::uint32_t> current;
  std::vector<std::uint32_t> removed;
  SqlStatement query(m_directory.Database(),
                     "SELECT friend_id,update_time,group_id,state FROM friendship "
                     "WHERE owner_id=? AND update_time>? ORDER BY update_time");
  query.Bind(1, std::int64_t{senderId});
  query.Bind(2, std::int64_t{since});
  while (query.Step()) {
    const auto id = static_cast<std::uint32_t>(query.Int(0));
    const auto time = static_cast<std::uint32_t>(query.Int(1));
    if (query.Int(3) == 1) {
      // Both lists are flat: three values for a current friend, two for a removed one. Two friends
      // and one removal give 6 / 3 = 2 and 2 / 2 = 1 as the counts written below.
      current.insert(current.end(), {id, time, static_cast<std::uint32_t>(query.Int(2))});
    } else {
      removed.insert(removed.end(), {id, time});
    }
  }
  BodyBytes body;
  body.U32(static_cast<std::uint32_t>(current.size() / 3)).U32s(current);
  body.U32(static_cast<std::uint32_t>(removed.size() / 2)).U32s(removed);
  hub.Answer(CMDG_FRIEND_SYNC, body.Get());
}

// Works like the friend list, but in one list with a deleted flag per entry. The entries are
// gathered apart because their count is known only after the last row.
void FriendService::OnGroupList(ServiceHub& hub, std::uint32_t senderId,
                                const InboundPacket& request) {
  RequestReader reader(request);
  std::uint32_t since = 0;
  if (!reader.U32(since)) return;
  SqlStatement query(m_directory.Database(),
                     "SELECT id,deleted,update_time,order_id,name FROM friend_group "
                     "WHERE owner_id=? AND update_time>? ORDER BY update_time");
  query.Bind(1, std::int64_t{senderId});
  query.Bind(2, std::int64_t{since});
  BodyBytes entries;
  std::uint32_t count = 0;
  while (query.Step()) {
    ++count;
    const bool deleted = query.Int(1) != 0;
    entries.U32(static_cast<std::uint32_t>(query.Int(0))).U16(deleted ? 1 : 0);
    entries.U32(static_cast<std::uint32_t>(query.Int(2)));
    // A deleted group ends after its id, flag and time, which is 4 + 2 + 4 = 10 bytes. Order and
    // name follow only when the flag is 0, so a reader must look at the flag to find the next
    // entry.
    if (deleted) continue;
    entries.U32(static_cast<std::uint32_t>(query.Int(3)));
    ZeroEndedText(entries, query.Text(4));
  }
  SendCountedList(hub, CMDG_FRIEND_GROUPS, count, entries);
}

// Creates a group, or returns the existing one when the sender already has a live group of that
// name. An empty name gives kFailed with group and order 0.
void FriendService::OnAddGroup(ServiceHub& hub, std::uint32_t senderId,
                               const InboundPacket& request) {
  RequestReader reader(request);
  std::uint32_t transactionId = 0;
  std::string name;
  if (!reader.U32(transactionId) || !reader.Field(kGroupNameField, name)) return;
  const std::uint32_t time = m_clock.Next();
  std::uint32_t groupId = 0;
  std::uint32_t order = 0;
  std::uint16_t result = kFailed;
  SqlStatement existing(m_directory.Database(),
                        "SELECT id,order_id FROM friend_group WHERE owner_id=? AND name=? AND "
                        "deleted=0");
  existing.Bind(1, std::int64_t{senderId});
  existing.Bind(2, name);
  if (existing.Step()) {
    // Result 1 means the name was already there. Nothing is written, so no sync notice is sent,
    // but the client still gets the id and order it can use.
    result = 1;
    groupId = static_cast<std::uint32_t>(existing.Int(0));
    order = static_cast<std::uint32_t>(existing.Int(1));
  } else if (!name.empty()) {
    // Deleted groups count towards the maximum too: with orders 1, 2 and a deleted 3, the new
    // group gets 4. COALESCE turns the missing maximum of a first group into 0, which gives order
    // 1.
    SqlStatement last(m_directory.Database(),
                      "SELECT COALESCE(MAX(order_id),0) FROM friend_group WHERE owner_id=?");
    last.Bind(1, std::int64_t{senderId});
    order = last.Step() ? static_cast<std::uint32_t>(last.Int(0)) + 1 : 1;
    SqlStatement add(m_directory.Database(),
                     "INSERT INTO friend_group(owner_id,name,order_id,deleted,update_time) "
                     "VALUES(?,?,?,0,?)");
    add.Bind(1, std::int64_t{senderId});
    add.Bind(2, name);
    add.Bind(3, std::int64_t{order});
    add.Bind(4, std::int64_t{time});
    add.Step();
    groupId = static_cast<std::uint32_t>(sqlite3_last_insert_rowid(m_directory.Database()));
    result = 0;
    SendSyncNotice(hub, senderId, kSyncFriends, time);
  }
  BodyBytes body;
  body.U32(transactionId).U32(groupId).U16(result).U16(0).U32(order).U32(time);
  hub.Answer(CMDG_FRIEND_GROUP_ADD_ANSWER, body.Get());
}

// Renames and reorders groups, all or nothing: the entries are read and checked first, and the
// updates run only when each one passed.
void FriendService::OnUpdateGroups(ServiceHub& hub, std::uint32_t senderId,
                                   const InboundPacket& request) {
  RequestReader reader(request);
  std::uint32_t transactionId = 0;
  std::uint32_t count = 0;
  if (!reader.U32(transactionId) || !reader.U32(count)) return;
  struct Change {
    std::uint32_t groupId = 0;
    std::string name;
    std::uint32_t order = 0;
  };
  std::vector<Change> changes;
  std::uint16_t result = 0;
  // Stops at the first group that fails the check and leaves the remaining entries unread, since
  // the whole request is then answered with kFailed. An entry that cannot be read ends the request
  // without an answer.
  for (std::uint32_t i = 0; i < count && result == 0; ++i) {
    Change change;
    if (!reader.U32(change.groupId) || !reader.CountedField(change.name) ||
        !reader.U32(change.order))
      return;
    if (change.groupId == 0 || !IsOwnGroup(senderId, change.groupId)) result = kFailed;
    changes.push_back(std::move(change));
  }
  const std::uint32_t time = m_clock.Next();
  if (result == 0) {
    for (const Change& change : changes) {
      // An empty name means "change the order only", so the stored name is kept. The name is bound
      // twice, once for the test and once for the value. The row is selected by id alone, which
      // relies on the ownership check in the loop above.
      SqlStatement update(m_directory.Database(),
                          "UPDATE friend_group SET name=CASE WHEN ?='' THEN name ELSE ? END,"
                          "order_id=?,update_time=? WHERE id=?");
      update.Bind(1, change.name);
      update.Bind(2, change.name);
      update.Bind(3, std::int64_t{change.order});
      update.Bind(4, std::int64_t{time});
      update.Bind(5, std::int64_t{change.groupId});
      update.Step();
    }
    SendSyncNotice(hub, senderId, kSyncFriends, time);
  }
  SendGroupsAnswer(hub, CMDG_FRIEND_GROUP_UPDATE_ANSWER, transactionId, result, time);
}

// Marks groups as deleted, again all or nothing: one id that is 0, foreign or already deleted
// rejects the whole list before anything is written.
void FriendService::OnDeleteGroups(ServiceHub& hub, std::uint32_t senderId,
                                   const InboundPacket& request) {
  RequestReader reader(request);
  std::uint32_t transactionId = 0;
  std::uint32_t count = 0;
  std::vector<std::uint32_t> ids;
  if (!reader.U32(transactionId) || !reader.U32(count) || !reader.Ids(count, ids)) return;
  const std::uint32_t time = m_clock.Next();
  std::uint32_t result = 0;
  for (std::uint32_t id : ids) {
    // The loop runs on after a bad id, but a later good one cannot set the result back to 0.
    if (id == 0 || !IsOwnGroup(senderId, id)) result = kNoSuchGroup;
  }
  if (result == 0) {
    for (std::uint32_t id : ids) {
      SqlStatement remove(m_directory.Database(),
                          "UPDATE friend_group SET deleted=1,update_time=? WHERE id=?");
      remove.Bind(1, std::int64_t{time});
      remove.Bind(2, std::int64_t{id});
      remove.Step();
      // Friends of a deleted group are left without a group.
      SqlStatement regroup(m_directory.Database(),
                           "UPDATE friendship SET group_id=0,update_time=? WHERE owner_id=? "
                           "AND group_id=?");
      regroup.Bind(1, std::int64_t{time});
      regroup.Bind(2, std::int64_t{senderId});
      regroup.Bind(3, std::int64_t{id});
      regroup.Step();
    }
    SendSyncNotice(hub, senderId, kSyncFriends, time);
  }
  BodyBytes body;
  // The result is written as a u32 here, unlike the u16 followed by a zero u16 in the other group
  // answers.
  body.U32(transactionId).U32(result).U32(time);
  hub.Answer(CMDG_FRIEND_GROUP_DELETE_ANSWER, body.Get());
}
