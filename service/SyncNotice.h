#pragma once
// The notice 165 that tells every session of a user that one of the user's lists changed
// (1 contact groups, 3 friends, 7 own replies, 8 public replies, 9 public files), so that the
// user's other devices ask for the changes. Kind 4 is never sent: a client hands it back to the
// routine that relays it.

#include <cstdint>

#include "BodyBytes.h"
#include "CommandNumbers.h"
#include "ServiceHub.h"
#include "Utf8Fields.h"

inline constexpr std::uint16_t kSyncFriends = 3;
inline constexpr std::uint16_t kSyncPrivateReplies = 7;
inline constexpr std::uint16_t kSyncPublicReplies = 8;
inline constexpr std::uint16_t kSyncPublicFiles = 9;

inline void SendSyncNotice(ServiceHub& hub, std::uint32_t userId, std::uint16_t kind,
                           std::uint32_t value) {
  BodyBytes body;
  body.U16(kind).U16(0).U32(value);
  hub.SendTo(userId, CMDG_SYNC_NOTICE, body.Get());
}
