#pragma once
// Update times of the service's lists: seconds since 1970, strictly increasing within a run, so
// that a client asking for the changes since the newest time it holds never misses a change
// made within the same second.

#include <algorithm>
#include <cstdint>
#include <ctime>

class ChangeClock {
 public:
  std::uint32_t Next() {
    const auto now = static_cast<std::uint32_t>(std::time(nullptr));
    m_last = std::max(now, m_last + 1);
    return m_last;
  }

 private:
  std::uint32_t m_last = 0;
};
