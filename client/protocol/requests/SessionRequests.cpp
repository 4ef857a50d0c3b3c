/*
 * Hands requests to the shared SendQueue. Logout queues the log-off, then resets the connection
 * and restriction state and posts the notice last, so the window handles it after both resets.
 */
#include "SessionRequests.h"

#include "CommandNumbers.h"
#include "ConnectionMessages.h"
#include "ConnectionValues.h"
#include "PostQueue.h"
#include "RestrictionState.h"
#include "SignInValues.h"

void Logout() {
  SendQueue.QueueRequest(CMDG_LOGOFF);
  ConnectionState = 0;
  RestrictionState::ClearAtLogoff();
  PostToWindow(GetMainWindowHandle(), kMsgServerNotice, kNoticeLoggedOff, 0);
}

void SendU32(std::uint32_t value, std::uint16_t command) {
  SendQueue.QueueU32(value, command);
}

std::size_t SendMultiPart(std::span<const std::uint8_t> data, std::uint16_t command) {
  return SendQueue.QueueMultiPart(data, command);
}
