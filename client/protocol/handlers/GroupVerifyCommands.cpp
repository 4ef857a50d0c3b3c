/*
 * Decodes the packets about joining public groups and passes them on. Answers to the user's own
 * actions become a log line and a tip, and the second kind also updates the verification list.
 * Verification messages are chosen by command in HandleVerificationMessage, read into
 * GroupVerifyFields and sent through Deliver to a main window handler. Deliver also fixes the time
 * and files the message id, so it runs after the texts have been decoded.
 */
#include "GroupVerifyCommands.h"

#include <QDateTime>

#include "CommandNumbers.h"
#include "DatabaseUpdateRecord.h"
#include "GroupCopyReading.h"
#include "GroupMainWindowCalls.h"
#include "GroupVerifyListCalls.h"
#include "Log.h"

namespace {

// The message id at 12 (high) and 16 (low), the message's time, and the received-message
// record of a message with an id.
std::uint32_t MessageTime(const PacketCopy& copy) {
  const std::uint32_t high = CopyU32(copy, 12);
  const std::uint32_t low = CopyU32(copy, 16);
  const auto now = static_cast<std::uint32_t>(QDateTime::currentSecsSinceEpoch());
  // A message without an id takes the current time and leaves no received-message record.
  if (high == 0 && low == 0) return now;
  // The two words form one 64-bit id: high 1 and low 2 give 4294967298. The record is posted with
  // the time found for that id.
  const std::uint32_t time =
      GroupMainWindowCalls::Current().FindMessageStampTime((std::uint64_t{high} << 32) | low);
  PostUiRecord(low, high, 17, time, 0, 0);
  return time;
}

using Handler = void (GroupMainWindowCalls::*)(const GroupVerifyFields&, int, std::uint32_t);

// The handler is a member pointer, so the four message routines share one path and differ in the
// fields they read. A routine that returns early on invalid UTF-8 never gets here, and its message
// id is not recorded.
void Deliver(const PacketCopy& copy, const GroupVerifyFields& fields, int stored, Handler handler) {
  const std::uint32_t time = MessageTime(copy);
  (GroupMainWindowCalls::Current().*handler)(fields, stored, time);
}

// The ids at 20, 24 and 28 of 238, 239 and 242: operator, group, request.
GroupVerifyFields OperatorGroupRequest(const PacketCopy& copy) {
  GroupVerifyFields fields;
  fields.operatorId = CopyU32(copy, 20);
  fields.groupSid = CopyU32(copy, 24);
  fields.requestId = CopyU32(copy, 28);
  return fields;
}

}  // namespace

void OnJoinRequestAck(const PacketCopy& copy) {
  static const char16_t* const kTexts[] = {u"加群申请失败，权限不足。",
                                           u"加群申请失败，执行失败。",
                                           u"该群已被解散。",
                                           u"加群申请失败，群的当前人数超过限制。",
                                           u"加群申请失败,群的验证状态为拒绝加入。",
                                           u"已发送申请，请等待管理员验证。",
                                           u"您已经是该群成员。"};
  const std::uint16_t result = CopyU16(copy, 24);
  if (result == 0) return;
  // Results 1 to 7 select entries 0 to 6. The bound keeps a larger result from reading past the
  // table, and the earlier return for 0 keeps the index from going below it.
  const QString text = result <= 7 ? QString::fromUtf16(kTexts[result - 1]) : QString();
  LogError(__FILE__, __LINE__, u"%s\r\n", text);
  PostTip(text);
}

void OnJoinRequestResult(const PacketCopy& copy) {
  const std::uint32_t id = CopyU32(copy, 16);
  const std::uint16_t answer = CopyU16(copy, 24);
  const std::uint16_t result = CopyU16(copy, 26);
  QString text;
  bool shown = true;
  switch (result) {
    case 0:
      text = answer == 0 ? QStringLiteral("您通过了对方的加群申请。")
                         : QStringLiteral("您已拒绝该用户的加群申请。");
      break;
    case 1:
      text = QStringLiteral("成功，您已经是群的成员。");
      break;
    case 2:
      text = QStringLiteral("群成员已达上限，加入失败。");
      break;
    case 3:
      text = QStringLiteral("其他管理员已经拒绝该请求。");
      // The tip appears just when the user's answer (0 accepts) conflicts with the refusal already
      // made by someone else. Result 4 is the mirror case and is shown for answer 1.
      shown = answer == 0;
      break;
    case 4:
      text = QStringLiteral("已有管理员同意该请求。");
      shown = answer == 1;
      break;
    case 5:
      text = QStringLiteral("失败，未知原因。");
      break;
    case 6:
      text = QStringLiteral("群已经解散，加入失败！");
      break;
    default:
      break;
  }
  if (result != 0) LogError(__FILE__, __LINE__, u"%s\r\n", text);
  if (shown) PostTip(text);
  // Runs for each result, including those whose tip is suppressed, so the list learns the outcome
  // either way.
  GroupVerifyListCalls::Current().HandleCheckResult(result, id, answer);
}

void OnGroupInvitation(const PacketCopy& copy, int stored) {
  GroupVerifyFields fields;
  // An invitation has its own id order, with the request first and the operator last, so
  // OperatorGroupRequest cannot read it.
  fields.requestId = CopyU32(copy, 20);
  fields.groupSid = CopyU32(copy, 24);
  fields.partnerId = CopyU32(copy, 28);
  fields.operatorId = CopyU32(copy, 32);
  // The texts lie end to end: 36 + 257 = 293, 293 + 61 = 354. One text that is not valid UTF-8
  // drops the whole message.
  if (!CopyText(copy, 36, 257, fields.operatorName) || !CopyText(copy, 293, 61, fields.groupName) ||
      !CopyText(copy, 354, 769, fields.text))
    return;
  Deliver(copy, fields, stored, &GroupMainWindowCalls::OnGroupInvitation);
}

void OnGroupJoinRequest(const PacketCopy& copy, int stored) {
  GroupVerifyFields fields = OperatorGroupRequest(copy);
  if (!CopyText(copy, 32, 257, fields.operatorName) || !CopyText(copy, 289, 193, fields.text))
    return;
  Deliver(copy, fields, stored, &GroupMainWindowCalls::OnGroupJoinRequest);
}

void OnJoinRequestAnswered(const PacketCopy& copy, int stored) {
  // The three ids go to the handler in the order 20, 28, 24 (operator, request, group).
  GroupVerifyFields fields = OperatorGroupRequest(copy);
  // The answer takes two bytes at 32, which moves the name to 34. A member-joined notice has no
  // answer, and its name starts at 32.
  fields.answer = CopyU16(copy, 32);
  if (!CopyText(copy, 34, 257, fields.operatorName)) return;
  Deliver(copy, fields, stored, &GroupMainWindowCalls::OnGroupJoinAnswer);
}

void OnGroupJoinedNotice(const PacketCopy& copy, int stored) {
  GroupVerifyFields fields = OperatorGroupRequest(copy);
  if (!CopyText(copy, 32, 257, fields.operatorName)) return;
  Deliver(copy, fields, stored, &GroupMainWindowCalls::OnGroupMemberJoinedNotice);
}

void HandleVerificationMessage(WPARAM command, const PacketCopy& copy, int stored) {
  switch (command) {
    case CMDG_GROUP_INVITATION:
      return OnGroupInvitation(copy, stored);
    case CMDG_GROUP_JOIN_REQUEST:
      return OnGroupJoinRequest(copy, stored);
    case CMDG_GROUP_JOIN_ANSWERED:
      return OnJoinRequestAnswered(copy, stored);
    case CMDG_GROUP_MEMBER_JOINED:
      return OnGroupJoinedNotice(copy, stored);
    default:
      break;
  }
}

// The sizes follow from the last text of each layout, rounded up to a multiple of four: 354 + 769
// = 1123 gives 1124, and 289 + 193 = 482 gives 484. The last two layouts end at 291 and 289 and
// share 292. A field added to a reader needs a larger size here, or it reads as missing.
std::size_t VerificationCopySize(std::uint16_t command) {
  switch (command) {
    case CMDG_GROUP_INVITATION:
      return 1124;
    case CMDG_GROUP_JOIN_REQUEST:
      return 484;
    case CMDG_GROUP_JOIN_ANSWERED:
    case CMDG_GROUP_MEMBER_JOINED:
      return 292;
    default:
      return 0;
  }
}
