// Voice calls and voice meetings: the handlers of commands 155 to 164. Each copies the fields
// it reads (in host order) into a VoiceSignalRecord and posts it to the main window with 3095
// and the command's sub-code.

#include <algorithm>

#include "ByteOrder.h"
#include "CommandHandlers.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "DatabaseUpdateRecord.h"
#include "FieldRoutines.h"
#include "Log.h"
#include "SignalRecords.h"
#include "TextConversions.h"
#include "TransferCommands.h"
#include "TransferFields.h"

namespace CommandHandlers {

namespace {

// A stored invitation older than this (seconds) is not shown.
constexpr std::uint32_t kInvitationLifetime = 180;
// The meeting password: at most 32 bytes at offset 20.
constexpr std::size_t kPasswordBytes = 32;

// The layout of a fixed-size signal: u32 fields from offset 12, then u16 fields.
struct FixedLayout {
  WPARAM subCode;
  std::size_t words;
  std::size_t halves;
};

VoiceSignalRecord NewRecord(std::uint16_t command) {
  VoiceSignalRecord record;
  record.command = command;
  return record;
}

std::span<const std::uint8_t> BodyOf(const InboundPacket& message) {
  return {message.Body(), message.BodySize()};
}

// Copies the layout's fields from the body of a single packet; false (logged) when the body is
// shorter than they need.
bool ReadFixed(std::uint16_t command, std::span<const std::uint8_t> body, const FixedLayout& layout,
               VoiceSignalRecord& record) {
  if (body.size() < 4 * layout.words + 2 * layout.halves) {
    LogMalformed(command, body.size() + 12);
    return false;
  }
  const std::uint8_t* p = body.data();
  for (std::size_t i = 0; i < layout.words; ++i, p += 4)
    record.words[i] = LoadU32BE(p);
  for (std::size_t i = 0; i < layout.halves; ++i, p += 2)
    record.halves[i] = LoadU16BE(p);
  return true;
}

void PostFixed(const InboundPacket& message, const FixedLayout& layout) {
  VoiceSignalRecord record = NewRecord(message.Command());
  if (ReadFixed(message.Command(), BodyOf(message), layout, record))
    PostRecord(kMsgVoiceNotice, layout.subCode, record);
}

// 157: creator and conversation, then the password text (empty for the short request).
void OnConferenceRequest(const InboundPacket& message) {
  VoiceSignalRecord record = NewRecord(message.Command());
  if (!ReadFixed(CMDG_CONFERENCE_REQUEST, BodyOf(message), {kNoticeMeetingPassword, 2, 0}, record))
    return;
  const std::size_t available = std::min(message.Size() - 20, kPasswordBytes);
  const auto* text = reinterpret_cast<const char*>(message.Data() + 20);
  std::string_view password(text, available);
  password = password.substr(0, password.find('\0'));
  const auto converted = Utf8ToWide(password);
  if (!converted) return LogMalformed(message);
  record.text = *converted;
  PostRecord(kMsgVoiceNotice, kNoticeMeetingPassword, std::move(record));
}

// Reads a count and that many ids; false when the body ends before them.
bool ReadIds(std::vector<std::uint32_t>& ids, std::size_t& remaining, const std::uint8_t*& cursor) {
  std::uint32_t count = 0;
  if (!ReadU32(count, remaining, cursor) || count > remaining / 4) return false;
  ids.resize(count);
  for (std::uint32_t& id : ids)
    ReadU32(id, remaining, cursor);
  return true;
}

// 158 (reassembled): creator, conversation, result; for result 0 also three u32, two u16, a
// text of L bytes and an id list.
void OnConferenceCreated(const InboundPacket& message) {
  VoiceSignalRecord record = NewRecord(message.Command());
  const std::uint8_t* cursor = message.Body();
  std::size_t remaining = message.BodySize();
  for (std::size_t i = 0; i < 3; ++i) {
    if (!ReadU32(record.words[i], remaining, cursor)) return LogMalformed(message);
  }
  if (record.words[2] == 0) {
    std::uint32_t textLength = 0;
    if (!ReadU32(record.words[3], remaining, cursor) ||
        !ReadU32(record.words[4], remaining, cursor) ||
        !ReadU32(record.words[5], remaining, cursor) ||
        !ReadU16(record.halves[0], remaining, cursor) ||
        !ReadU16(record.halves[1], remaining, cursor) || !ReadU32(textLength, remaining, cursor) ||
        !ReadUtf8Field(textLength, cursor, remaining, record.text) ||
        !ReadIds(record.ids, remaining, cursor))
      return LogMalformed(message);
  }
  PostRecord(kMsgVoiceNotice, kNoticeMeetingInfo, std::move(record));
}

// 160 (reassembled): creator, conversation, u16, then n ids; posted only when n > 0, with the
// first id (the inviter) repeated in front.
void OnConferenceMembers(const InboundPacket& message) {
  VoiceSignalRecord record = NewRecord(message.Command());
  const std::uint8_t* cursor = message.Body();
  std::size_t remaining = message.BodySize();
  if (!ReadU32(record.words[1], remaining, cursor) ||
      !ReadU32(record.words[2], remaining, cursor) ||
      !ReadU16(record.halves[0], remaining, cursor) || !ReadIds(record.ids, remaining, cursor))
    return LogMalformed(message);
  if (record.ids.empty()) return;
  record.words[0] = record.ids.front();
  PostRecord(kMsgVoiceNotice, kNoticeMeetingInvite, std::move(record));
}

}  // namespace

void OnVoiceInvite(std::span<const std::uint8_t> body, std::uint32_t storedTime) {
  VoiceSignalRecord record = NewRecord(CMDG_VOICE_INVITE);
  if (!ReadFixed(CMDG_VOICE_INVITE, body, {kNoticeVoiceInvite, 6, 2}, record)) return;
  const std::uint32_t time = record.words[2];
  if (storedTime == 0) {
    PostUiRecord(record.words[1], record.words[0], 12, time, record.words[3], 0);
  } else if (time - storedTime >= kInvitationLifetime) {
    LogInfo(u"过期的语音邀请已忽略\r\n");
    return;
  }
  PostRecord(kMsgVoiceNotice, kNoticeVoiceInvite, std::move(record));
}

void OnVoiceCallSignal(const InboundPacket& message, int /*origin*/) {
  switch (message.Command()) {
    case CMDG_VOICE_INVITE:
      return OnVoiceInvite(BodyOf(message), 0);
    case CMDG_VOICE_CONTROL:
      return PostFixed(message, {kNoticeVoiceControl, 6, 2});
    case CMDG_CONFERENCE_REQUEST:
      return OnConferenceRequest(message);
    case CMDG_CONFERENCE_CREATE:
      return OnConferenceCreated(message);
    case CMDG_CONFERENCE_ANSWER:
      return PostFixed(message, {kNoticeMeetingAnswer, 5, 2});
    case CMDG_CONFERENCE_MEMBERS:
      return OnConferenceMembers(message);
    case CMDG_CONFERENCE_JOIN:
      return PostFixed(message, {kNoticeMeetingMembership, 5, 2});
    case CMDG_CONFERENCE_MEMBER_STATE:
      return PostFixed(message, {kNoticeMeetingMemberState, 3, 1});
    case CMDG_CONFERENCE_UPDATE:
      return PostFixed(message, {kNoticeMeetingChanged, 2, 0});
    case CMDG_CONFERENCE_END:
      return PostFixed(message, {kNoticeMeetingRemoved, 3, 0});
    default:
      return LogMalformed(message);
  }
}

}  // namespace CommandHandlers
