#pragma once
// Multi-person conversations: the invitation (command 21) and the member notice (command 23)
// as the live handlers and the stored-message path read them, and the heap records posted to
// the main window (3024, 3030), which frees them.

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Posted with kMsgMultiChatJoined.
struct MultiChatInviteRecord {
  QString creatorId;   // "%d"
  QString presentIds;  // "%d" joined with commas
  std::uint32_t chatId = 0;
  QString addedIds;  // likewise; empty when nobody was brought in
  std::uint32_t time = 0;
  std::uint8_t stored = 0;
  int ownMessage = 0;
};

// Posted with kMsgMultiChatMemberLeft.
struct MultiChatMemberRecord {
  std::uint32_t time = 0;
  std::uint32_t creatorId = 0;
  std::uint32_t chatId = 0;
  std::uint32_t memberId = 0;
  std::uint8_t stored = 0;
  int ownMessage = 0;
};

// The fields of an invitation from the creator id on.
struct MultiChatInvite {
  std::uint32_t creatorId = 0;
  std::uint32_t chatId = 0;
  std::vector<std::uint32_t> present;
  std::vector<std::uint32_t> added;
};

// The member notice body: message id (big-endian 64 bits), server time, creator,
// conversation, member: 24 bytes (a 36-byte packet).
struct MultiChatMember {
  std::uint32_t idHigh = 0;
  std::uint32_t idLow = 0;
  std::uint32_t time = 0;
  std::uint32_t creatorId = 0;
  std::uint32_t chatId = 0;
  std::uint32_t memberId = 0;
};
inline constexpr std::size_t kMultiChatMemberBodySize = 24;

// Reads an invitation from the creator id on; nothing when a field or a list runs past the end.
std::optional<MultiChatInvite> ParseMultiChatInvite(std::span<const std::uint8_t> fields);
// Reads a member notice body; nothing when it is shorter than 24 bytes.
std::optional<MultiChatMember> ParseMultiChatMember(std::span<const std::uint8_t> body);

// Build the records ("%d" texts, lists joined by commas) and post them to the main window.
void PostMultiChatInvite(const MultiChatInvite& invite, std::uint32_t time, std::uint8_t stored,
                         int ownMessage);
void PostMultiChatMember(const MultiChatMember& member, std::uint32_t time, std::uint8_t stored,
                         int ownMessage);
