#pragma once
// Which commands travel in parts.

#include <cstdint>

// The 50 commands that the server always sends in parts (even a short one, as one part with
// flags 3); the receiver reassembles them before a handler sees them.
bool IsServerPartCommand(std::uint16_t command);
// The commands that the client sends in parts (the builders that cut their bodies).
bool IsClientPartCommand(std::uint16_t command);
// Client part commands whose acknowledged parts the sender keeps until the last part is
// acknowledged, so that an unsent message can be put together again.
bool IsHeldPartCommand(std::uint16_t command);
