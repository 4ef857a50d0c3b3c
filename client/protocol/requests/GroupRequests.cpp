// The requests of public groups: list, create, modify, dismiss, invite, quit or remove, set a
// member's level, find, ask to join and answer an invitation or a join request.

#include "GroupRequests.h"

#include "BodyBytes.h"
#include "CommandNumbers.h"
#include "ConnectionValues.h"
#include "SessionRequests.h"
#include "TransactionIds.h"

namespace {

// Each width includes the terminating NUL, so the text itself has 60, 768 or 192 bytes: a name
// holds 20 characters of three bytes.
constexpr std::size_t kNameField = 61;
constexpr std::size_t kSynopsisField = 769;
constexpr std::size_t kJoinMessageField = 193;

// A text field of width bytes: the UTF-8 text and its NUL, zero-filled. A text too long for
// the field keeps its longest prefix of whole characters (instead of leaving the field empty),
// so a group never loses its whole name.
BodyBytes& TextField(BodyBytes& body, const QString& text, std::size_t width) {
  // Cutting to width - 1 before the field is written is what keeps room for the NUL. A name of 21
  // three-byte characters (63 bytes) goes out as its first 20.
  return body.Field(Utf8Within(text, width - 1), width);
}

// {transaction number, group, n, ids} in parts; 0 and nothing sent for an empty list.
std::uint32_t SendMemberList(std::uint16_t command, std::uint32_t sid,
                             const std::vector<std::uint32_t>& ids) {
  // The test stands before the number is drawn, so an empty invitation or removal leaves the
  // shared counter as it was.
  if (ids.empty()) return 0;
  const std::uint32_t transactionId = NextTransactionId();
  BodyBytes body;
  body.U32(transactionId).U32(sid).U32(static_cast<std::uint32_t>(ids.size())).U32s(ids);
  SendMultiPart(body.Get(), command);
  return transactionId;
}

}  // namespace

// An empty list is sent too, with a count of 0, and there is no transaction number in the body.
void RequestPublicGroups(const std::vector<std::uint32_t>& sids, std::uint32_t since) {
  BodyBytes body;
  body.U32(since).U32(static_cast<std::uint32_t>(sids.size())).U32s(sids);
  SendMultiPart(body.Get(), CMDG_PUBLIC_GROUPS_REQUEST);
}

// Only builds the body and queues nothing, so it can be used with a number chosen beforehand. The
// two texts have fixed widths, which makes the body 836 bytes whatever their length: 4 + 2 + 61 +
// 769.
std::vector<std::uint8_t> CreateGroupBody(std::uint32_t transactionId, std::uint16_t validateType,
                                          const QString& name, const QString& synopsis) {
  BodyBytes body;
  body.U32(transactionId).U16(validateType);
  TextField(body, name, kNameField);
  TextField(body, synopsis, kSynopsisField);
  return body.Get();
}

// Uses a timed number, as ModifyGroup does; the other senders here that draw their own number use
// the plain counter.
std::uint32_t CreatePublicGroup(std::uint16_t validateType, const QString& name,
                                const QString& synopsis) {
  const std::uint32_t transactionId = NextTimedTransactionId();
  SendQueue.QueueRequest(CMDG_GROUP_CREATE,
                         CreateGroupBody(transactionId, validateType, name, synopsis));
  return transactionId;
}

// Name, synopsis and validation type are always sent together. A caller changing one of them must
// pass the current values of the others, since an empty text travels as an empty field and not as
// "unchanged". The group follows the transaction number, so the body is 840 bytes.
std::vector<std::uint8_t> ModifyGroupBody(std::uint32_t transactionId, std::uint32_t sid,
                                          std::uint16_t validateType, const QString& name,
                                          const QString& synopsis) {
  BodyBytes body;
  body.U32(transactionId).U32(sid).U16(validateType);
  TextField(body, name, kNameField);
  TextField(body, synopsis, kSynopsisField);
  return body.Get();
}

std::uint32_t ModifyGroup(std::uint32_t sid, std::uint16_t validateType, const QString& name,
                          const QString& synopsis) {
  const std::uint32_t transactionId = NextTimedTransactionId();
  SendQueue.QueueRequest(CMDG_GROUP_MODIFY,
                         ModifyGroupBody(transactionId, sid, validateType, name, synopsis));
  return transactionId;
}

std::vector<std::uint8_t> DismissGroupBody(std::uint32_t transactionId, std::uint32_t sid) {
  BodyBytes body;
  body.U32(transactionId).U32(sid);
  return body.Get();
}

std::uint32_t DismissGroup(std::uint32_t sid) {
  const std::uint32_t transactionId = NextTransactionId();
  SendQueue.QueueRequest(CMDG_GROUP_DISMISS, DismissGroupBody(transactionId, sid));
  return transactionId;
}

// Shares its layout with RemoveFromGroup; the command alone tells the two apart, so a change to
// SendMemberList affects both.
std::uint32_t InviteToGroup(std::uint32_t sid, const std::vector<std::uint32_t>& ids) {
  return SendMemberList(CMDG_GROUP_INVITE, sid, ids);
}

std::uint32_t RemoveFromGroup(std::uint32_t sid, const std::vector<std::uint32_t>& ids) {
  return SendMemberList(CMDG_GROUP_REMOVE, sid, ids);
}

// The parameters start with the level, but the body has group, member, level. All three are
// integers that convert silently, so swapped arguments would compile. Two zeros bring the body to
// 16 bytes.
std::vector<std::uint8_t> SetGroupMemberLevelBody(std::uint32_t transactionId, std::uint16_t level,
                                                  std::uint32_t sid, std::uint32_t memberId) {
  BodyBytes body;
  body.U32(transactionId).U32(sid).U32(memberId).U16(level).Zeros(2);
  return body.Get();
}

std::uint32_t SetGroupMemberLevel(std::uint16_t level, std::uint32_t sid, std::uint32_t memberId) {
  const std::uint32_t transactionId = NextTransactionId();
  SendQueue.QueueRequest(CMDG_GROUP_SET_LEVEL,
                         SetGroupMemberLevelBody(transactionId, level, sid, memberId));
  return transactionId;
}

// The digit test comes first because toUInt alone would accept a sign or surrounding spaces: "+12"
// gives 0 here. Digits beyond 32 bits also give 0, as "4294967296" does, so 0 covers both "not a
// number" and "too large".
std::uint32_t GroupSearchNumber(const QString& text) {
  if (text.isEmpty()) return 0;
  for (const QChar c : text)
    if (c < u'0' || c > u'9') return 0;
  return text.toUInt();
}

// Number and text both travel in each search, whichever the user meant; GroupSearchNumber supplies
// a number of 0 for a text that is not one. The body is 72 bytes: 4 + 4 + 2 + 61 + 1.
void FindGroup(std::uint32_t transactionId, std::uint32_t groupNumber, const QString& text) {
  BodyBytes body;
  body.U32(transactionId).U32(groupNumber).U16(0);
  TextField(body, text, kNameField).Zeros(1);
  SendQueue.QueueRequest(CMDG_GROUP_FIND, body.Get());
}

// The 193-byte message and its three zeros make 196, for a body of 204 bytes.
void SendJoinGroupRequest(std::uint32_t transactionId, std::uint32_t sid, const QString& message) {
  BodyBytes body;
  body.U32(transactionId).U32(sid);
  TextField(body, message, kJoinMessageField).Zeros(3);
  SendQueue.QueueRequest(CMDG_GROUP_JOIN, body.Get());
}

// The caller brings the transaction number, and the answer is tied to its item by itemId; no group
// is named.
void AnswerGroupInvite(std::uint32_t transactionId, std::uint32_t itemId, std::uint16_t answer) {
  BodyBytes body;
  body.U32(transactionId).U32(itemId).U16(answer).Zeros(2);
  SendQueue.QueueRequest(CMDG_GROUP_VERIFY_REPLY, body.Get());
}
