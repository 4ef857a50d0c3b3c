// Send restrictions (58), marked contacts (60, 65) and the sign-in time window (62).

#include <cstring>
#include <set>

#include "CommandHandlers.h"
#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "FieldRoutines.h"
#include "Log.h"
#include "PostQueue.h"
#include "RestrictionState.h"

namespace {

// Every whole u32 of the rest of the body.
std::set<std::uint32_t> ReadIdSet(const std::uint8_t* cursor, std::size_t remaining) {
  std::set<std::uint32_t> ids;
  std::uint32_t id = 0;
  // Ids arrive one after another without a count, so the data itself ends the loop. A body of 10
  // bytes yields two ids and leaves the last 2 bytes unread; an id sent twice is kept once.
  while (ReadU32(id, remaining, cursor))
    ids.insert(id);
  return ids;
}

void OnVisibilityList(const InboundPacket& message) {
  const std::uint8_t* cursor = message.Body();
  std::size_t remaining = message.BodySize();
  std::uint32_t kind = 0;
  // The range is tested while the number is still unsigned, so the cast to int below only ever
  // sees 1 to 4.
  if (!ReadU32(kind, remaining, cursor) || kind < RestrictionState::kMessagePersons ||
      kind > RestrictionState::kFileDepartments) {
    return;
  }
  // The set of this kind is replaced as a whole. A packet with a kind and no ids therefore empties
  // the set.
  RestrictionState::ReplaceSet(static_cast<int>(kind), ReadIdSet(cursor, remaining));
}

void OnFlaggedIds(const InboundPacket& message) {
  // An id that was marked before and is not in this list loses its mark. The list is stored before
  // the messages are posted, so a window that reacts to them reads the new marks.
  RestrictionState::ReplaceMarked(ReadIdSet(message.Body(), message.BodySize()));
  PostToWindow(GetMainWindowHandle(), kMsgMarkedChanged, 0, 0);
  PostToWindow(GetMainWindowHandle(), kMsgServerNotice, kNoticeRepaintHeader, 0);
}

void OnFlaggedIdAdded(const InboundPacket& message) {
  const std::uint8_t* cursor = message.Body();
  std::size_t remaining = message.BodySize();
  std::uint32_t id = 0;
  if (!ReadU32(id, remaining, cursor)) {
    LogError(__FILE__, __LINE__, u"marked contact notice too short\r\n");
    return;
  }
  // Unlike the full list, this notice adds one id and leaves the other marks as they are.
  RestrictionState::SetMarked(id, 1);
  PostToWindow(GetMainWindowHandle(), kMsgMarkedChanged, 0, 0);
}

void OnTimeWindow(const InboundPacket& message) {
  // The text ends at its NUL or at the end of the packet, whichever comes first.
  const auto* text = reinterpret_cast<const char*>(message.Body());
  const std::size_t length = strnlen(text, message.BodySize());
  RestrictionState::SetTimeWindow(
      RestrictionState::ParseTimeWindow(std::string_view(text, length)));
}

}  // namespace

namespace CommandHandlers {

void OnRestrictionPacket(const InboundPacket& message, int /*origin*/) {
  switch (message.Command()) {
    case CMDG_SEND_RESTRICTIONS:
      OnVisibilityList(message);
      break;
    case CMDG_FLAGGED_IDS:
      OnFlaggedIds(message);
      break;
    case CMDG_TIME_WINDOW:
      OnTimeWindow(message);
      break;
    case CMDG_FLAGGED_ID:
      OnFlaggedIdAdded(message);
      break;
    default:
      break;
  }
}

}  // namespace CommandHandlers
