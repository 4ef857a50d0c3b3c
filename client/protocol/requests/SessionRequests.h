#pragma once
// The requests of the session itself: the log-off and the two generic senders that the
// builders of every family use. Any thread.

#include <cstddef>
#include <cstdint>
#include <span>

// Request builders (any thread).
void Logout();
void SendU32(std::uint32_t value, std::uint16_t command);
std::size_t SendMultiPart(std::span<const std::uint8_t> data, std::uint16_t command);
