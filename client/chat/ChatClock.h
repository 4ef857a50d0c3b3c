#pragma once
// The time the conversation windows stamp their messages, notices and shakes with: seconds
// since 1970, from the system clock unless a test sets its own; and the monotonic clock of
// their time-outs. UI thread.

#include <cstdint>
#include <functional>

namespace ChatClock {

std::int64_t Now();
// A clock for tests; an empty function gives the system clock back.
void Set(std::function<std::int64_t()> clock);
// Monotonic milliseconds that the windows' long time-outs are measured on, and its test clock.
std::uint64_t MonotonicNowMs();
void SetMonotonic(std::function<std::uint64_t()> clock);

}  // namespace ChatClock
