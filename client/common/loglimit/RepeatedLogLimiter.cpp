/*
 * Decides under one mutex whether an occurrence is written or only counted. The count leaves with
 * the next written line or through TakeSuppressed, and starts again at zero either way.
 */
#include "RepeatedLogLimiter.h"

#include <chrono>

CRepeatedLogLimiter::Decision CRepeatedLogLimiter::Occur(std::uint64_t nowMs) {
  std::lock_guard lock(m_mutex);
  // A clock reading before the last line (another thread's earlier reading) is no time passed.
  if (m_written && (nowMs <= m_lastWrittenMs || nowMs - m_lastWrittenMs < m_intervalMs)) {
    ++m_suppressed;
    return {};
  }
  // With an interval of 1000, occurrences at 0, 300, 900 and 1000 give write, held, held, then
  // write with suppressed 2.
  Decision decision{true, m_suppressed};
  m_written = true;
  m_lastWrittenMs = nowMs;
  m_suppressed = 0;
  return decision;
}

CRepeatedLogLimiter::Decision CRepeatedLogLimiter::Occur() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return Occur(static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
}

std::uint64_t CRepeatedLogLimiter::TakeSuppressed() {
  std::lock_guard lock(m_mutex);
  const std::uint64_t suppressed = m_suppressed;
  m_suppressed = 0;
  return suppressed;
}

bool CRepeatedLogLimiter::Settled(std::uint64_t nowMs) {
  std::lock_guard lock(m_mutex);
  return m_suppressed == 0 &&
         (!m_written || (nowMs > m_lastWrittenMs && nowMs - m_lastWrittenMs >= m_intervalMs));
}
