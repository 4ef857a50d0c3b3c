#pragma once
// The last received message stamp of a conversation (the in-memory copy of a row of
// message_sid_recv) and the stamp item a request carries for it.

#include <cstdint>

struct MessageStampEntry {
  std::int32_t messageType = 0;
  std::int32_t spare1 = 0;
  std::int32_t creatorId = 0;
  std::int32_t chatId = 0;
  std::int64_t sid = 0;  // the last received message sid
  std::int32_t updateTime = 0;
  std::int32_t spare2 = 0;
};

// Types 1, 14-16 and 18-20 carry the creator as first id, type 2 both ids, type 3 the chat id
// as second id; other types no id.
struct MessageStampItem {
  std::int32_t messageType = 0;
  std::int32_t one = 1;
  std::int32_t firstId = 0;
  std::int32_t secondId = 0;
  std::int64_t sid = 0;
  bool operator==(const MessageStampItem&) const = default;
};
