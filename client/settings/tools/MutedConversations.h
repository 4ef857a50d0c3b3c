#pragma once
// Lifting the mute of conversations: one request (command 166, operation 2 for people, 3 for
// groups) with all the ids, then each id leaves the do-not-notify list of its type and the
// table message_nohint at once, without waiting for the server's answer. Open conversation
// windows of those ids show the unmuted state. UI thread.

#include <cstdint>
#include <vector>

// type 0 people, 1 groups.
void UnmuteConversations(int type, const std::vector<std::uint32_t>& ids);
