#pragma once
// What the transfer benchmarks measure besides their own figures: seconds since a start and the
// process's resident memory.

#include <chrono>
#include <fstream>
#include <string>

namespace BenchMeasures {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// VmRSS of /proc/self/status in KiB; 0 when it cannot be read.
inline long RssKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

}  // namespace BenchMeasures
