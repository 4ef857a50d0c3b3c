#pragma once
// What the benchmarks measure besides their own figures: milliseconds on a timer, the median of
// repeated runs, seconds since a start and the process's resident memory.

#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace BenchMeasures {

using Clock = std::chrono::steady_clock;

inline double Ms(const QElapsedTimer& timer) {
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// The middle value (the upper of the two middle ones for an even count); -1 for none.
inline double Median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The median time of runs calls of run, in milliseconds.
inline double Median(const std::function<void()>& run, int runs) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer timer;
    timer.start();
    run();
    times.push_back(Ms(timer));
  }
  return Median(std::move(times));
}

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
