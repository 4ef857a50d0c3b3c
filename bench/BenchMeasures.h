#pragma once
// What the benchmarks measure besides their own figures: milliseconds on a timer, the median of
// repeated runs (also printed with its extremes), seconds since a start and the process's
// resident memory; and what their mains take from the command line and the environment.

#include <QElapsedTimer>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace BenchMeasures {

using Clock = std::chrono::steady_clock;

// The count that the first argument asks for, at least one; the fallback without an argument.
inline int CountArgument(int argc, char** argv, int fallback) {
  return argc > 1 ? std::max(1, std::atoi(argv[1])) : fallback;
}

// The window benchmarks draw offscreen unless the caller named a platform. Before the
// application is made.
inline void PreferOffscreenPlatform() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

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

// The median time of runs calls of step, in milliseconds, printed with the least and the most
// as "<what>: median M ms (least ... most) over N runs".
inline double Time(const char* what, int runs, const std::function<void()>& step) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer timer;
    timer.start();
    step();
    times.push_back(Ms(timer));
  }
  const double median = Median(times);
  std::printf("%s: median %.2f ms (%.2f ... %.2f) over %d runs\n", what, median,
              *std::min_element(times.begin(), times.end()),
              *std::max_element(times.begin(), times.end()), runs);
  return median;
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
