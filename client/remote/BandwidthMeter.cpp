/*
 * Adds up the sampled reads between BeginRead and EndRead, which are called in pairs around a
 * read, and turns the sums into a rate once the interval is over.
 */
#include "BandwidthMeter.h"

namespace {

constexpr std::size_t kSampledRead = 10000;
constexpr std::int64_t kIntervalSeconds = 3;

}  // namespace

void BandwidthMeter::BeginRead(std::int64_t nowSeconds) {
  if (!m_measuring || !m_due) return;
  m_start = nowSeconds;
  m_bytes = 0;
  m_milliseconds = 0;
  m_due = false;
}

bool BandwidthMeter::EndRead(std::size_t bytes, double milliseconds, std::int64_t nowSeconds,
                             int limit, bool highDefinition) {
  if (!m_measuring) return false;
  if (bytes > kSampledRead) {
    m_bytes += bytes;
    m_milliseconds += milliseconds;
  }
  if (nowSeconds - m_start <= kIntervalSeconds) return false;
  m_start = nowSeconds;
  // An interval without a sampled read measures nothing, and so prompts for nothing.
  if (m_bytes == 0 || m_milliseconds <= 0) return false;
  // For example, 2,048,000 bytes in 4,000 ms are 2,000 KB in 4 s: a rate of 500, which does not
  // count as below a limit of 500.
  m_rate = static_cast<double>(m_bytes) / 1024.0 / (m_milliseconds / 1000.0);
  m_due = true;
  if (!highDefinition || static_cast<int>(m_rate) >= limit) return false;
  m_measuring = false;
  return true;
}
