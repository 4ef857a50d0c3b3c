#pragma once
// A connection clock that runs factor times faster than real time, so that the protocol's
// 2-second resends and 30-second heartbeat play out quickly against a real service.

#include <chrono>

#include "Clock.h"
#include "ConnectionClock.h"

class CScaledClock : public CConnectionClock {
 public:
  explicit CScaledClock(std::uint64_t factor)
      : m_factor(factor), m_base(BootTimeMs()), m_start(std::chrono::steady_clock::now()) {
    CConnectionClock::SetCurrent(this);
  }
  ~CScaledClock() override { CConnectionClock::SetCurrent(nullptr); }

  std::uint64_t NowMs() override {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - m_start);
    return m_base + static_cast<std::uint64_t>(elapsed.count()) * m_factor;
  }

  void WaitUntil(const std::shared_ptr<CWakeSignal>& signal, std::uint64_t deadlineMs) override {
    std::unique_lock lock(signal->mutex);
    while (!signal->pending) {
      const std::uint64_t now = NowMs();
      if (now >= deadlineMs) return;
      signal->condition.wait_for(lock,
                                 std::chrono::milliseconds((deadlineMs - now) / m_factor + 1));
    }
    signal->pending = false;
  }

 private:
  std::uint64_t m_factor;
  std::uint64_t m_base;
  std::chrono::steady_clock::time_point m_start;
};
