#pragma once
// The request builders of multi-person conversations. Any thread.

#include <cstdint>
#include <span>

// Multi-person conversations (ConversationRequests.cpp): 21 brings people in (present
// members, the sender included, then the people brought in); 23 names members who leave.
void SendMultiChatInvite(std::uint32_t creatorId, std::uint32_t chatId,
                         std::span<const std::uint32_t> present,
                         std::span<const std::uint32_t> added);
void SendMultiChatMembers(std::uint32_t creatorId, std::uint32_t chatId,
                          std::span<const std::uint32_t> ids);
