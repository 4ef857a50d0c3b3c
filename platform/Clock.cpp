/*
 * Reads the system's clocks and converts their seconds and nanoseconds into one count.
 */
#include "Clock.h"

#include <ctime>

namespace {

std::uint64_t ClockMs(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

}  // namespace

// Unsigned subtraction survives the wrap: from 4294967290 to 4 gives 10 ms.
std::uint32_t GetTickCount() {
  return static_cast<std::uint32_t>(MonotonicMs());
}

std::uint64_t MonotonicMs() {
  return ClockMs(CLOCK_MONOTONIC);
}

std::uint64_t BootTimeMs() {
  return ClockMs(CLOCK_BOOTTIME);
}

std::int64_t ThreadCpuNs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}
