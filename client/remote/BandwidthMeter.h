#pragma once
// The viewer's measure of the frame connection's rate: the bytes of JPEG reads larger than
// 10,000 bytes over the milliseconds those reads took, taken in intervals of more than 3
// seconds. Once an interval's rate falls below the limit while high definition is on, it asks
// for the prompt to switch to fluent mode, once per session, and measures no more.

#include <cstddef>
#include <cstdint>

class BandwidthMeter {
 public:
  static constexpr int kRelayedLimit = 500;  // KB/s
  static constexpr int kDirectLimit = 800;

  // Before a JPEG read: starts a new interval when one is due.
  void BeginRead(std::int64_t nowSeconds);
  // After a JPEG read of bytes that took milliseconds. True when the prompt is to be shown now.
  bool EndRead(std::size_t bytes, double milliseconds, std::int64_t nowSeconds, int limit,
               bool highDefinition);
  double Rate() const { return m_rate; }
  bool Measuring() const { return m_measuring; }

 private:
  bool m_measuring = true;
  bool m_due = true;
  std::int64_t m_start = 0;
  std::uint64_t m_bytes = 0;
  double m_milliseconds = 0;
  double m_rate = 0;
};
