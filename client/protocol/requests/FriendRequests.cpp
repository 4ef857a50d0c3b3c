// The requests of the friend commands: validation types, friend requests and their answers,
// deleting and moving friends, friend groups and the friend list.

#include "FriendRequests.h"

#include "BodyBytes.h"
#include "CommandNumbers.h"
#include "ConnectionValues.h"
#include "ContactModelState.h"
#include "FriendGroupRecords.h"
#include "SessionRequests.h"
#include "TransactionIds.h"
#include "Utf8Fields.h"

namespace {

// Verification messages travel in a 193-byte field with their terminator; a longer message
// is cut at a character boundary rather than dropped.
constexpr std::size_t kMessageField = 193;
// Friend-group names fill a 60-byte field; a name of 60 bytes has no terminator.
constexpr std::size_t kGroupNameField = 60;

// Takes the bodies of fixed size: friend request, answer, deletion and new group. Lists go through
// QueueParts, because their length depends on the caller.
void QueueSingle(std::uint16_t command, const BodyBytes& body) {
  SendQueue.QueueRequest(command, body.Get());
}

// Drops the count-like result of SendMultiPart, so callers of the list requests learn only the
// transaction number, where there is one.
void QueueParts(std::uint16_t command, const BodyBytes& body) {
  SendMultiPart(body.Get(), command);
}

}  // namespace

// The body is the constant 2, the number of ids and the ids. It has no transaction number, so the
// caller gets nothing to match an answer with.
void SearchContacts(const std::vector<std::uint32_t>& contactIds) {
  if (contactIds.empty()) return;
  BodyBytes body;
  body.U32(2).U32(static_cast<std::uint32_t>(contactIds.size())).U32s(contactIds);
  QueueParts(CMDG_CONTACT_SEARCH, body);
}

std::uint32_t MoveFriendsToGroup(std::uint32_t groupId,
                                 const std::vector<std::uint32_t>& contactIds) {
  // Tested before NextTransactionId, so an empty list uses up no number, and the returned 0 means
  // that nothing was queued.
  if (contactIds.empty()) return 0;
  const std::uint32_t transactionId = NextTransactionId();
  BodyBytes body;
  body.U32(transactionId).U32(groupId).U32(static_cast<std::uint32_t>(contactIds.size()));
  body.U32s(contactIds);
  QueueParts(CMDG_FRIEND_MOVE, body);
  return transactionId;
}

// The request is queued before its number is returned. A caller that must record the number first
// draws one itself and calls SendFriendRequestBody.
std::uint32_t SendFriendRequest(std::uint32_t contactId, std::uint32_t groupId,
                                const QString& message) {
  const std::uint32_t transactionId = NextTimedTransactionId();
  SendFriendRequestBody(transactionId, contactId, groupId, message);
  return transactionId;
}

void SendFriendRequestBody(std::uint32_t transactionId, std::uint32_t contactId,
                           std::uint32_t groupId, const QString& message) {
  BodyBytes body;
  body.U32(transactionId).U32(contactId).U32(groupId);
  // The text gets at most 192 bytes, which leaves one of the 193 for the terminator: 64 characters
  // of three bytes fit, a 65th is cut. With 12 bytes of numbers before it and 3 zeros after it the
  // body is 208 bytes, a multiple of four.
  body.Bytes(AsBytes(Fitted(Utf8Within(message, kMessageField - 1), kMessageField))).Zeros(3);
  QueueSingle(CMDG_FRIEND_REQUEST, body);
}

std::uint32_t AnswerFriendRequest(std::uint32_t requesterId, std::uint32_t requestId,
                                  std::uint32_t groupId, std::uint16_t answer,
                                  const QString& message) {
  const std::uint32_t transactionId = NextTimedTransactionId();
  AnswerFriendRequestBody(transactionId, requesterId, requestId, groupId, answer, message);
  return transactionId;
}

void AnswerFriendRequestBody(std::uint32_t transactionId, std::uint32_t requesterId,
                             std::uint32_t requestId, std::uint32_t groupId, std::uint16_t answer,
                             const QString& message) {
  BodyBytes body;
  body.U32(transactionId).U32(requesterId).U32(requestId).U32(groupId).U16(answer);
  // One zero is enough here, where the friend request needs three: 18 bytes of numbers, the
  // 193-byte field and 1 make 212.
  body.Bytes(AsBytes(Fitted(Utf8Within(message, kMessageField - 1), kMessageField))).Zeros(1);
  QueueSingle(CMDG_FRIEND_REPLY, body);
}

std::uint32_t DeleteFriend(std::uint32_t contactId, std::uint16_t keepFlag) {
  const std::uint32_t transactionId = NextTimedTransactionId();
  DeleteFriendBody(transactionId, contactId, keepFlag);
  return transactionId;
}

void DeleteFriendBody(std::uint32_t transactionId, std::uint32_t contactId,
                      std::uint16_t keepFlag) {
  BodyBytes body;
  // The two zeros fill up the 16-bit flag, for a body of 12 bytes.
  body.U32(transactionId).U32(contactId).U16(keepFlag).Zeros(2);
  QueueSingle(CMDG_FRIEND_DELETE, body);
}

void RequestFriendGroups(std::uint32_t since) {
  SendU32(since, CMDG_FRIEND_GROUPS_REQUEST);
}

// The name may use the whole width, unlike a verification message, so no byte is held back for a
// terminator. The caller supplies the transaction number.
void AddFriendGroup(std::uint32_t transactionId, const QString& name) {
  BodyBytes body;
  body.U32(transactionId)
      .Bytes(AsBytes(Fitted(Utf8Within(name, kGroupNameField), kGroupNameField)))
      .Zeros(4);
  QueueSingle(CMDG_FRIEND_GROUP_ADD, body);
}

// An empty list is still sent, with a count of 0. Names are neither padded nor cut here, so each
// record has its own length.
void UpdateFriendGroups(std::uint32_t transactionId, const std::vector<FriendGroupChange>& groups) {
  BodyBytes body;
  body.U32(transactionId).U32(static_cast<std::uint32_t>(groups.size()));
  for (const FriendGroupChange& group : groups) {
    const QByteArray name = group.name.toUtf8();
    // The length counts UTF-8 bytes, not characters, and no terminator follows: a name of two
    // three-byte characters is announced as 6. It must be taken from the converted bytes, or the
    // order number after the name would be read from the wrong place.
    body.U32(group.groupId).U32(static_cast<std::uint32_t>(name.size())).Bytes(AsBytes(name));
    body.U32(group.orderId);
  }
  QueueParts(CMDG_FRIEND_GROUP_UPDATE, body);
}

// Has no test for an empty list, unlike MoveFriendsToGroup: the request then goes out with a count
// of 0.
void DeleteFriendGroup(const std::vector<std::uint32_t>& groupIds, std::uint32_t transactionId) {
  BodyBytes body;
  body.U32(transactionId).U32(static_cast<std::uint32_t>(groupIds.size())).U32s(groupIds);
  QueueParts(CMDG_FRIEND_GROUP_DELETE, body);
}

void RequestFriendSync(std::uint32_t since) {
  // Friendship exists only in organisations of type 2, which every sign-in records.
  if (ContactModelState::Instance().orgType.load() != 2) return;
  SendU32(since, CMDG_FRIEND_SYNC_REQUEST);
}
