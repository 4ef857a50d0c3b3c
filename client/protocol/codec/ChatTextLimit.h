#pragma once
// The longest text of a chat message or broadcast, in UTF-8 bytes, that the client sends or
// takes in and the stand-in service relays. The conversation window's input holds at most
// 2048 characters; each one leaves it as at most a picture code ("[\INSPICID:<id>]", up to 22
// bytes), so every text the window can send fits, while a longer one is no message a user
// wrote: sending it is refused, a received one is cut to this length.

#include <cstddef>

inline constexpr std::size_t kMaxChatTextBytes = 64 * 1024;
