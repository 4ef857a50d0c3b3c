// Request builders of voice calls and voice meetings.

#include "CallRequests.h"

#include "BodyBytes.h"
#include "CommandNumbers.h"
#include "ConnectionValues.h"
#include "Log.h"
#include "SendQueue.h"
#include "SessionRequests.h"
#include "TextConversions.h"

namespace {

// The password field of a meeting request: 32 bytes of UTF-8 and the NUL.
constexpr std::size_t kPasswordField = 33;

// creator id, conversation id, then a u16 value and two zero bytes.
void QueueMeetingValue(std::uint16_t command, std::uint32_t creatorId, std::uint32_t conversationId,
                       std::uint16_t value) {
  BodyBytes body;
  // 12 bytes in all. SendConferenceRequest and JoinConference share this layout and differ only in
  // the command.
  body.U32(creatorId).U32(conversationId).U16(value).Zeros(2);
  SendQueue.QueueRequest(command, body.Get());
}

}  // namespace

void SendVoiceInvite(std::uint32_t ownId, std::uint32_t peerId) {
  // Call id and time are the server's; the call parameters are not the inviter's to give.
  BodyBytes body;
  // 28 bytes: 12 zeros, the inviter at offset 12, the invited user at 16, then 8 zero bytes in
  // place of the call parameters.
  body.Zeros(12).U32(ownId).U32(peerId).Zeros(6).U16(0);
  SendQueue.QueueRequest(CMDG_VOICE_INVITE, body.Get());
}

void SendVoiceControl(std::uint32_t senderId, std::uint32_t receiverId, std::uint32_t code,
                      std::uint32_t parameter, std::uint16_t shortParameter,
                      std::uint32_t callIdLow, std::uint32_t callIdHigh) {
  BodyBytes body;
  // The high half of the call id goes first, although the low half comes first in the parameter
  // list: for id 0x100000002 the caller passes low 2 and high 1, and the body starts with 1, then
  // 2.
  body.U32(callIdHigh).U32(callIdLow).U32(senderId).U32(receiverId).U32(code);
  body.U32(parameter).U16(shortParameter).U16(0);
  SendQueue.QueueRequest(CMDG_VOICE_CONTROL, body.Get());
}

void SendConferenceRequest(std::uint32_t creatorId, std::uint32_t conversationId,
                           std::uint16_t value) {
  QueueMeetingValue(CMDG_CONFERENCE_REQUEST, creatorId, conversationId, value);
}

bool SendConferencePassword(std::uint32_t creatorId, std::uint32_t conversationId,
                            const QString& password) {
  // The limit counts bytes, not characters: ten Chinese characters of 3 bytes each make 30 and
  // fit, eleven make 33 and are refused. A failed conversion is refused with the same log text.
  const auto utf8 = WideToMultiByte(password);
  if (!utf8 || utf8->size() >= kPasswordField) {
    LogError(__FILE__, __LINE__, u"会议密码过长，未发送\r\n");
    return false;
  }
  BodyBytes body;
  body.U32(creatorId).U32(conversationId);
  // The 33-byte field and 3 zeros make 36, so the body is 44 bytes. It goes out under the same
  // command as the 12-byte body of SendConferenceRequest.
  body.Field(QByteArray::fromStdString(*utf8), kPasswordField).Zeros(3);
  SendQueue.QueueRequest(CMDG_CONFERENCE_REQUEST, body.Get());
  return true;
}

void CreateConference(std::uint32_t creatorId, std::uint32_t conversationId) {
  BodyBytes body;
  body.U32(creatorId).U32(conversationId);
  SendQueue.QueueRequest(CMDG_CONFERENCE_CREATE, body.Get());
}

void SendConferenceMembers(std::uint32_t creatorId, std::uint32_t conversationId,
                           const std::vector<std::uint32_t>& firstIds,
                           const std::vector<std::uint32_t>& secondIds) {
  BodyBytes body;
  // The u16 has no padding behind it, so the first count stands at offset 10. Each list carries
  // its own count, and an empty one is sent as a count of 0.
  body.U32(creatorId).U32(conversationId).U16(0);
  body.U32(static_cast<std::uint32_t>(firstIds.size())).U32s(firstIds);
  body.U32(static_cast<std::uint32_t>(secondIds.size())).U32s(secondIds);
  // Sent through SendMultiPart because the body grows with the lists; two first ids and one second
  // id already make 30 bytes.
  SendMultiPart(body.Get(), CMDG_CONFERENCE_MEMBERS);
}

void JoinConference(std::uint32_t creatorId, std::uint32_t conversationId, std::uint16_t value) {
  QueueMeetingValue(CMDG_CONFERENCE_JOIN, creatorId, conversationId, value);
}

void SendConferenceUpdate(std::uint32_t creatorId, std::uint32_t conversationId,
                          const std::vector<std::uint32_t>& ids) {
  BodyBytes body;
  // Unlike the member lists above, no u16 stands before the count, which is at offset 8.
  body.U32(creatorId).U32(conversationId).U32(static_cast<std::uint32_t>(ids.size()));
  body.U32s(ids);
  SendMultiPart(body.Get(), CMDG_CONFERENCE_UPDATE);
}

void EndConference(std::uint32_t creatorId, std::uint32_t conversationId, std::uint32_t userId) {
  BodyBytes body;
  // The user id leads here, ahead of the creator and conversation ids that open the other meeting
  // requests.
  body.U32(userId).U32(creatorId).U32(conversationId);
  SendQueue.QueueRequest(CMDG_CONFERENCE_END, body.Get());
}
