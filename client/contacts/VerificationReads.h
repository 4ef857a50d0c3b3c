#pragma once
// Telling the user's other devices that verification messages were read (request 215): the
// friend dialog reports friend verification (kind 11) when it opens, the verification list
// group verification (kind 17) when the user looks at it. The stamps are the sids of the stamp
// list's entries of that kind (ContactModelCalls::MessageStampsOfType). UI thread.

#include <cstdint>
#include <span>

inline constexpr std::uint32_t kFriendVerificationRead = 11;
inline constexpr std::uint32_t kGroupVerificationRead = 17;

// Sends one read item {kind, 1, stamp} for every stamp that is not 0, all in one request;
// nothing when none is left. The number of items sent.
std::size_t SendVerificationRead(std::uint32_t kind, std::span<const std::int64_t> stamps);
