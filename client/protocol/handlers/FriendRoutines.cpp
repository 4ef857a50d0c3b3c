/*
 * Turns relayed friend packets into friend table writes, log rows, window refreshes and
 * verification events. ApplyFriendPacket picks the routine by command, and the routine reads
 * fields at fixed packet offsets, except for the search answer, whose body is read through a
 * cursor. Moves, requests and answers that wait are held in FriendPendingState under a transaction
 * id. ContinuePendingFriendOperation takes one up once its group exists and files a move again
 * under a new id, which OnMoveFriendAck later looks up. Where a routine changes the friend tables,
 * it does so before it tells the windows.
 */
#include "FriendRoutines.h"

#include <QString>

#include <algorithm>
#include <map>
#include <optional>

#include "CommandNumbers.h"
#include "ContactStatements.h"
#include "CopyFields.h"
#include "DatabaseUpdateRecord.h"
#include "FieldRoutines.h"
#include "FriendFollowUps.h"
#include "FriendMainWindowCalls.h"
#include "FriendPendingState.h"
#include "FriendRequests.h"
#include "FriendSearchDialogCalls.h"
#include "Log.h"
#include "PostQueue.h"
#include "ResultTexts.h"
#include "StatementSupport.h"

namespace {

// The failures of the answers to a friend request and to a friend's removal.
constexpr ResultText kFriendRequestFailures[] = {
    {1, u"失败,对方账号已删除\r\n"}, {3, u"失败，不存在该好友申请\r\n"}, {5, u"失败\r\n"}};
constexpr ResultText kDeleteFriendFailures[] = {{1, u"该用户非您好友\r\n"}, {2, u"执行失败\r\n"}};

// The type of a friend notice's message id in message_sid_recv.
constexpr std::uint32_t kFriendNoticeIdType = 11;
// The message fills bytes 30 to 222 of a notice (30 + 193 = 223), and the notice's time is read at
// 224. These offsets have to change together.
constexpr std::size_t kMessageOffset = 30;
constexpr std::size_t kMessageField = 193;

// Updates the state of a contact that is already a friend and inserts one that is not. The domain
// is looked up just for the insert.
void MakeFriend(std::uint32_t contactId, std::uint32_t time) {
  if (IsFriend(contactId, 0))
    SetFriendState(contactId, time);
  else
    InsertFriend(contactId, GetContactDomainName(contactId), time);
}

// The contact id travels by value in the LPARAM, so the receiver has nothing to free.
void PostFriendStateChanged(std::uint32_t contactId) {
  PostToWindow(GetMainWindowHandle(), kMsgServerNotice, kNoticeFriendState,
               static_cast<LPARAM>(contactId));
}

// Events without a text or a request id rely on the defaults, an empty remark and request id 0.
// Callers pass the same type number here and to ShowFriendLimitMessage, so the log row and the
// event on screen agree.
void LogFriendEvent(std::uint32_t time, std::uint32_t type, std::uint32_t contactId,
                    const QString& remark = QString(), std::uint32_t requestId = 0) {
  InsertFriendLog(time, type, contactId, remark, 0, requestId, 0, 1, QString(), QString(),
                  QString());
}

// The new friend's entry, the chat window's state, the log row and the verification event.
void AnnounceNewFriend(std::uint32_t contactId, std::uint32_t type, std::uint32_t time) {
  // Callers that change the friend tables do so before calling this. The type is 14 for a request
  // accepted here, and 13 or 16 for the two accepting results of an answer notice.
  FriendMainWindowCalls::Current().RefreshContactEntry(contactId);
  PostFriendStateChanged(contactId);
  LogFriendEvent(time, type, contactId);
  ShowFriendLimitMessage(contactId, type, 0, time, true, QString());
}

// The message of a 199/201 notice; nothing when it is not valid UTF-8.
std::optional<QString> NoticeMessage(const PacketCopy& copy) {
  // The whole field must be present, so a copy under 223 bytes yields no message, even if its text
  // would have ended earlier. An empty text is still a value, and callers go on with it.
  if (copy.bytes.size() < kMessageOffset + kMessageField) return std::nullopt;
  const std::uint8_t* cursor = copy.bytes.data() + kMessageOffset;
  std::size_t remaining = kMessageField;
  QString text;
  if (!ReadUtf8Field(kMessageField, cursor, remaining, text)) return std::nullopt;
  return text;
}

// The id is stored high word first, at 12 and 16, while PostUiRecord takes the low word first. An
// id of zero in both words means there is nothing to record.
void RecordNoticeId(const PacketCopy& copy, std::uint32_t time) {
  const std::uint32_t high = CopyU32(copy, 12);
  const std::uint32_t low = CopyU32(copy, 16);
  if (high != 0 || low != 0) PostUiRecord(low, high, kFriendNoticeIdType, time, 0, 0);
}

}  // namespace

QString GetContactDomainName(std::uint32_t contactId) {
  QString domain;
  // The lambda runs for each row found, so with no row the domain stays empty, and with several
  // the last one counts.
  ForEachRow(MainDatabasePath(), u"select domain_name from contact where id = ? and type = 2"_qs,
             {contactId}, [&](const CSqlite& db) { domain = db.GetTextAt(0); });
  return domain;
}

void OnValidateTypes(const PacketCopy& copy) {
  CopyBody body = ReassembledBody(copy);
  std::uint32_t kind = 0;
  std::uint32_t count = 0;
  if (!ReadU32(kind, body.remaining, body.cursor) || !ReadU32(count, body.remaining, body.cursor))
    return;
  // Each entry takes 8 bytes, so 20 remaining bytes allow a count of at most 2. Dividing instead
  // of multiplying the count avoids overflow, and the check is what lets the loop below ignore the
  // results of its reads.
  if (count > body.remaining / 8) return;
  // A contact listed twice keeps its last type and counts once, which matters for the size test
  // further down.
  std::map<std::uint32_t, std::uint32_t> types;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t contactId = 0;
    std::uint32_t type = 0;
    ReadU32(contactId, body.remaining, body.cursor);
    ReadU32(type, body.remaining, body.cursor);
    types[contactId] = type;
  }
  if (kind != 2) return;
  FriendPendingState& state = FriendPendingState::Instance();
  // The types are merged into the shared state, so contacts missing from this answer keep the type
  // they had.
  for (const auto& [contactId, type] : types)
    state.validationTypes[contactId] = type;
  // An add that waits for its validation type is resumed just when the answer concerns a single
  // contact. An answer with more contacts fills the type table and leaves the waiting list alone.
  if (types.size() == 1) {
    const auto [contactId, type] = *types.begin();
    auto& waiting = state.pendingValidation;
    if (const auto found = std::find(waiting.begin(), waiting.end(), contactId);
        found != waiting.end()) {
      // The contact leaves the waiting list before the add goes on, so a second answer for it does
      // not start the add again.
      waiting.erase(found);
      AddFriendByValidationType(contactId, type);
    }
  }
  FriendSearchDialogCalls::Current().RedrawSearchResults();
}

void OnMoveFriendAck(const PacketCopy& copy) {
  const std::uint32_t transactionId = CopyU32(copy, 12);
  const std::uint16_t result = CopyU16(copy, 16);
  auto& moves = FriendPendingState::Instance().pendingMoves;
  const auto found = moves.find(transactionId);
  // An entry holds the target group first and the moved contacts after it. For example, {7, 101,
  // 102} moves contacts 101 and 102 to group 7. With fewer than two values, or an unknown
  // transaction id, no grouping is written.
  if (result == 0 && found != moves.end() && found->second.size() >= 2) {
    const std::vector<std::uint32_t> contacts(found->second.begin() + 1, found->second.end());
    SetContactsGrouping(contacts, found->second.front(), CopyU32(copy, 20));
    // The lists show the friends in their new group.
    for (const std::uint32_t contact : contacts)
      FriendMainWindowCalls::Current().RefreshContactEntry(contact);
  } else if (result == 2) {
    LogError(__FILE__, __LINE__, u"执行失败\r\n");
  } else if (result == 3) {
    LogError(__FILE__, __LINE__, u"分组不存在\r\n");
  }
  // The move is finished whatever the result, so its entry goes even after a failure. This has to
  // stay below the block above, which still reads through the iterator.
  if (found != moves.end()) moves.erase(found);
  FriendMainWindowCalls::Current().RequestSync();
}

void OnAddFriendAck(const PacketCopy& copy) {
  const std::uint32_t contactId = CopyU32(copy, 16);
  const std::uint32_t groupId = CopyU32(copy, 20);
  const std::uint32_t time = CopyU32(copy, 28);
  // Results 0 and 3 both make the friend. Results 4, 7 and 8 raise the events 12, 24 and 25, and
  // of these just 7 also writes a log row. Values without a case change nothing.
  switch (CopyU16(copy, 26)) {
    case 0:
    case 3:
      MakeFriend(contactId, time);
      // Runs after MakeFriend, so the contact has been updated or inserted as a friend by the time
      // its group is set.
      SetContactGrouping(contactId, groupId, time);
      FriendMainWindowCalls::Current().RefreshContactEntry(contactId);
      PostFriendStateChanged(contactId);
      break;
    case 2:
      LogError(__FILE__, __LINE__, u"失败，好友(%lu)不存在\r\n", contactId);
      break;
    case 4:
      ShowFriendLimitMessage(contactId, 12, 0, time, true, QString());
      break;
    case 5:
      LogError(__FILE__, __LINE__, u"失败\r\n");
      break;
    case 7:
      ShowFriendLimitMessage(contactId, 24, 0, time, true, QString());
      LogFriendEvent(time, 24, contactId);
      break;
    case 8:
      ShowFriendLimitMessage(contactId, 25, 0, time, true, QString());
      break;
    default:
      break;
  }
}

void OnFriendRequestAck(const PacketCopy& copy) {
  const std::uint32_t requesterId = CopyU32(copy, 16);
  const std::uint32_t groupId = CopyU32(copy, 20);
  const std::uint16_t answer = CopyU16(copy, 24);
  const std::uint16_t result = CopyU16(copy, 26);
  const std::uint32_t time = CopyU32(copy, 28);
  // Results 0 and 2 both count as confirmed. With answer 1 or 2 they end in the block below, so
  // the cases 0 and 2 of the switch are reached with other answers, such as 0.
  const bool done = result == 0 || result == 2;
  // A refused or accepted-only answer is recorded as such only once the server confirmed it.
  if (done && (answer == 1 || answer == 2)) {
    // Answer 1 becomes type 22 and answer 2 type 23. Neither touches the friend tables.
    const std::uint32_t type = answer == 1 ? 22 : 23;
    LogFriendEvent(time, type, requesterId);
    ShowFriendLimitMessage(requesterId, type, 0, time, true, QString());
    return;
  }
  switch (result) {
    case 0:
      MakeFriend(requesterId, time);
      SetContactGrouping(requesterId, groupId, time);
      break;
    case 2:
      // Unlike result 0, this does not call SetFriendState for a contact that is already a friend.
      if (IsFriend(requesterId, 0))
        SetContactGrouping(requesterId, groupId, time);
      else
        InsertFriend(requesterId, GetContactDomainName(requesterId), time);
      break;
    case 8:
      ShowFriendLimitMessage(requesterId, 26, 0, time, true, QString());
      // Returns rather than breaks, because the code after the switch announces a new friend. The
      // same holds for result 9 and the default case.
      return;
    case 9:
      ShowFriendLimitMessage(requesterId, 27, 0, time, true, QString());
      return;
    default:
      LogResultText(__FILE__, __LINE__, kFriendRequestFailures, result);
      return;
  }
  AnnounceNewFriend(requesterId, 14, time);
}

void OnDeleteFriendAck(const PacketCopy& copy) {
  const std::uint32_t contactId = CopyU32(copy, 16);
  const std::uint16_t result = CopyU16(copy, 20);
  // A refused deletion leaves the friend tables and the contact list as they are. The time at 24
  // is read just for a deletion that succeeded.
  if (result != 0) {
    LogResultText(__FILE__, __LINE__, kDeleteFriendFailures, result);
    return;
  }
  ClearFriendState(contactId, CopyU32(copy, 24));
  FriendMainWindowCalls::Current().RemoveContactItem(contactId);
  PostFriendStateChanged(contactId);
}

void OnFriendRequestReceived(const PacketCopy& copy) {
  const std::uint32_t time = CopyU32(copy, 224);
  // Recorded before the text is decoded, so a notice whose message is cut off or not valid UTF-8
  // still has its id filed as received, although it is not shown.
  RecordNoticeId(copy, time);
  const auto message = NoticeMessage(copy);
  if (!message) return;
  const std::uint32_t requesterId = CopyU32(copy, 20);
  const std::uint32_t requestId = CopyU32(copy, 24);
  // Kind 0 is reported as type 15, without text or request id. Kind 1 is reported as type 30 and
  // carries both, so that the request can be told apart from others by the same contact.
  switch (CopyU16(copy, 28)) {
    case 0:
      LogFriendEvent(time, 15, requesterId);
      ShowFriendLimitMessage(requesterId, 15, 0, time, true, QString());
      break;
    case 1:
      LogFriendEvent(time, 30, requesterId, *message, requestId);
      ShowFriendLimitMessage(requesterId, 30, requestId, time, true, *message);
      break;
    default:
      break;
  }
}

void OnFriendRequestAnswered(const PacketCopy& copy) {
  const std::uint32_t time = CopyU32(copy, 224);
  RecordNoticeId(copy, time);
  const auto message = NoticeMessage(copy);
  if (!message) return;
  const std::uint32_t contactId = CopyU32(copy, 20);
  const std::uint16_t result = CopyU16(copy, 28);
  // A notice replayed from the stored messages (sequence number 0) changes no friend table.
  if (CopySeqNum(copy) != 0 && (result == 0 || result == 1)) {
    MakeFriend(contactId, time);
    SetContactGrouping(contactId, CopyU32(copy, 24), time);
  }
  switch (result) {
    case 0:
      AnnounceNewFriend(contactId, 16, time);
      break;
    case 1:
      AnnounceNewFriend(contactId, 13, time);
      break;
    case 2:
    case 3: {
      // Result 2 becomes type 21 and result 3 type 28, both with the message text and without a
      // table write.
      const std::uint32_t type = result == 2 ? 21 : 28;
      LogFriendEvent(time, type, contactId, *message);
      ShowFriendLimitMessage(contactId, type, 0, time, true, *message);
      break;
    }
    default:
      break;
  }
}

void OnFriendSyncNotice(const PacketCopy& copy) {
  // Other sub-types are dropped here, although ApplyFriendPacket still reports the command as
  // handled.
  if (CopyU16(copy, 12) != 3) return;
  PostToWindow(GetMainWindowHandle(), kMsgResync, 1, static_cast<LPARAM>(CopyU32(copy, 16)));
}

// True means that the command belongs to this code, not that the packet was valid or changed
// anything.
bool ApplyFriendPacket(WPARAM command, const PacketCopy& copy) {
  switch (command) {
    case CMDG_SYNC_NOTICE:
      OnFriendSyncNotice(copy);
      return true;
    case CMDG_FRIEND_MOVE_ANSWER:
      OnMoveFriendAck(copy);
      return true;
    case CMDG_FRIEND_REQUEST_ANSWER:
      OnAddFriendAck(copy);
      return true;
    case CMDG_FRIEND_REPLY_ANSWER:
      OnFriendRequestAck(copy);
      return true;
    case CMDG_FRIEND_DELETE_ANSWER:
      OnDeleteFriendAck(copy);
      return true;
    case CMDG_FRIEND_REQUEST_NOTICE:
      OnFriendRequestReceived(copy);
      return true;
    case CMDG_FRIEND_REPLY_NOTICE:
      OnFriendRequestAnswered(copy);
      return true;
    case CMDG_CONTACT_SEARCH_ANSWER:
      OnValidateTypes(copy);
      return true;
    default:
      return false;
  }
}

void ContinuePendingFriendOperation(std::uint32_t result, std::uint32_t transactionId,
                                    std::uint32_t groupId) {
  // Other results return before any pending entry is looked up, so the waiting operation stays
  // where it is.
  if (result != 0 && result != 1) return;
  FriendPendingState& state = FriendPendingState::Instance();
  // The three tables are tried in turn (answers, requests, moves), and the first that knows the
  // transaction id ends the search.
  if (const auto answer = state.pendingAnswers.find(transactionId);
      answer != state.pendingAnswers.end()) {
    const QString text = state.pendingAnswerTexts[transactionId];
    state.pendingAnswerTexts.erase(transactionId);
    // The values are copied because erasing the entry destroys the originals. The entry is gone
    // before the answer is sent, so a repeated group answer finds nothing to send. Requests and
    // moves follow the same order.
    const std::vector<std::uint32_t> values = answer->second;
    state.pendingAnswers.erase(answer);
    // The values at 0 and 2 are used, hence the minimum of three. The new group's id is passed as
    // the group.
    if (values.size() >= 3) AnswerFriendRequest(values[2], values[0], groupId, 0, text);
    return;
  }
  if (const auto request = state.pendingRequests.find(transactionId);
      request != state.pendingRequests.end()) {
    const QString text = state.pendingRequestTexts[transactionId];
    state.pendingRequestTexts.erase(transactionId);
    const std::vector<std::uint32_t> values = request->second;
    state.pendingRequests.erase(request);
    if (values.size() >= 2) SendFriendRequest(values[1], groupId, text);
    return;
  }
  if (const auto move = state.pendingMoves.find(transactionId); move != state.pendingMoves.end()) {
    std::vector<std::uint32_t> values = move->second;
    state.pendingMoves.erase(move);
    if (values.size() < 2) return;
    const std::vector<std::uint32_t> contacts(values.begin() + 1, values.end());
    const std::uint32_t moveId = MoveFriendsToGroup(groupId, contacts);
    // The first value becomes the real group, and the entry is filed under the id of the move just
    // sent. With group 7 and contacts 101 and 102 it reads {7, 101, 102}, the form OnMoveFriendAck
    // expects. Without this entry the acknowledgement could not write the grouping.
    values.front() = groupId;
    state.pendingMoves[moveId] = std::move(values);
  }
}
