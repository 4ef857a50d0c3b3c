#pragma once
// Millisecond clocks, and the processor time of the calling thread.

#include <cstdint>

// Monotonic milliseconds since an arbitrary start, cut to 32 bits like GetTickCount
// (wraps after 49.7 days: compare with unsigned subtraction).
std::uint32_t GetTickCount();
// Monotonic milliseconds, 64 bits; does not advance while the machine sleeps.
std::uint64_t MonotonicMs();
// Milliseconds since boot, advancing across a suspend (CLOCK_BOOTTIME).
std::uint64_t BootTimeMs();
// The processor time the calling thread has used, in nanoseconds.
std::int64_t ThreadCpuNs();
