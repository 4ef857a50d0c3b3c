#pragma once
// Keeps a flood of one kind of log line to a few lines: the first occurrence is written, and
// after that at most one per interval, which carries the number of occurrences held back
// since the line before it. Callers keep one limiter per kind of line. Thread-safe; free of
// Qt, so that the stand-in service links it too.

#include <cstdint>
#include <mutex>

class CRepeatedLogLimiter {
 public:
  struct Decision {
    bool write = false;            // write the line now
    std::uint64_t suppressed = 0;  // occurrences not written since the last line written
  };

  explicit CRepeatedLogLimiter(std::uint64_t intervalMs = 1000) : m_intervalMs(intervalMs) {}

  // One occurrence at nowMs (a steady millisecond clock). Written when it is the first, or
  // when intervalMs have passed since the last line written; otherwise counted.
  Decision Occur(std::uint64_t nowMs);
  // The same on the steady clock of the process.
  Decision Occur();
  // The occurrences held back since the last line written, and counts from zero again: for a
  // closing summary when the source of the flood ends.
  std::uint64_t TakeSuppressed();
  // Nothing held back and a whole interval passed since the last line written at nowMs: the
  // limiter would let the next occurrence through as a new one would, so it may be dropped.
  bool Settled(std::uint64_t nowMs);

 private:
  const std::uint64_t m_intervalMs;
  std::mutex m_mutex;
  bool m_written = false;  // guarded by m_mutex, like the two below
  std::uint64_t m_lastWrittenMs = 0;
  std::uint64_t m_suppressed = 0;
};
