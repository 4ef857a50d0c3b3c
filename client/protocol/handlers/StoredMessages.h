#pragma once
// Stored messages (commands 20 and 69, pushed by the server) and missed messages (command
// 210, the answer to request 209) wrap one inner message each. Chat, broadcasts and system
// notices are read here; the inner messages of other families (files, conversations, calls,
// friends, data line, public groups) go to that family's handler of kept messages
// (KeptMessageHandlers.h). Inner commands and message types without one are ignored. A 210
// whose 32 bytes of body are all zero carries no message: it ends the answer, and the main
// window hears of it (sub-code 27 of the server notice, behind the answer's messages).

#include <array>
#include <cstdint>
#include <span>

struct KeptMessage {
  std::uint16_t command = 0;    // 20, 69 or 210
  std::uint32_t innerType = 0;  // the inner command (20, 69) or the message type (210)
  std::uint32_t time = 0;       // the message's own time
  std::array<std::uint8_t, 8> announcedId{};  // 210 only
  std::array<std::uint8_t, 8> messageId{};    // 210 only
  int ownMessage = 0;                         // 210: the user sent it himself
  bool translateIds = false;                  // 69: former contact ids are to be replaced
  std::span<const std::uint8_t> inner;
};
