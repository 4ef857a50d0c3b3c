#pragma once
// The service's clock for time-outs: milliseconds of the monotonic clock.

#include <time.h>

#include <cstdint>

inline std::int64_t MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}
