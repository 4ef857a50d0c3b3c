#include "TimingMarks.h"

#include <unistd.h>

#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace TimingMarks {

bool On() {
  static const bool on = qgetenv("PELQUARDO_TIMING_MARKS") == "1";
  return on;
}

void Mark(const char* point) {
  if (!On()) return;
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count();
  char line[96];
  const int length =
      std::snprintf(line, sizeof line, "mark %s %lld\n", point, static_cast<long long>(ns));
  if (length <= 0) return;
  const auto size = static_cast<std::size_t>(std::min<int>(length, sizeof line - 1));
  // One write per line: marks of different threads never interleave within a line. A mark
  // that cannot be written is lost; the program goes on.
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, size);
}

}  // namespace TimingMarks
