#pragma once
// A connection clock that stands still until a test moves it on; moving it wakes every
// thread waiting through it.

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "ConnectionClock.h"

class CFakeClock : public CConnectionClock {
 public:
  explicit CFakeClock(std::uint64_t start = 1000000) : m_now(start) {
    CConnectionClock::SetCurrent(this);
  }
  ~CFakeClock() override { CConnectionClock::SetCurrent(nullptr); }

  std::uint64_t NowMs() override {
    const std::uint64_t now = m_now;
    std::function<void()> interruption;
    {
      std::lock_guard lock(m_mutex);
      interruption = std::move(m_interruption);
      m_interruption = nullptr;
    }
    if (interruption) interruption();
    ++m_readings;
    return now;
  }

  // Runs once, on the thread that reads the clock next, after that reading is taken and
  // before it is returned: as if the thread were preempted between the two.
  void InterruptNextReading(std::function<void()> interruption) {
    std::lock_guard lock(m_mutex);
    m_interruption = std::move(interruption);
  }
  // How many readings were returned so far.
  int Readings() const { return m_readings; }

  void WaitUntil(const std::shared_ptr<CWakeSignal>& signal, std::uint64_t deadlineMs) override {
    {
      std::lock_guard lock(m_mutex);
      m_waiters.erase(std::remove_if(m_waiters.begin(), m_waiters.end(),
                                     [](const auto& weak) { return weak.expired(); }),
                      m_waiters.end());
      const bool known = std::any_of(m_waiters.begin(), m_waiters.end(),
                                     [&](const auto& weak) { return weak.lock() == signal; });
      if (!known) m_waiters.push_back(signal);
    }
    std::unique_lock lock(signal->mutex);
    ++m_waiting;
    while (!signal->pending && m_now < deadlineMs) {
      m_seenMs = m_now.load();
      signal->condition.wait(lock);
    }
    m_seenMs = 0;
    signal->pending = false;
    --m_waiting;
  }

  // The number of threads waiting through the clock now.
  int Waiting() const { return m_waiting; }
  // Whether a thread waits through the clock having seen its present time: whatever the
  // last Advance made due has been done (for the one thread a test runs against the clock).
  bool Settled() const { return m_seenMs == m_now; }

  void Advance(std::uint64_t ms) {
    m_now += ms;
    std::vector<std::shared_ptr<CWakeSignal>> waiters;
    {
      std::lock_guard lock(m_mutex);
      for (const auto& weak : m_waiters)
        if (auto signal = weak.lock()) waiters.push_back(signal);
    }
    for (const auto& signal : waiters) {
      std::lock_guard lock(signal->mutex);
      signal->condition.notify_all();
    }
  }

 private:
  std::atomic<std::uint64_t> m_now;
  std::atomic<int> m_waiting{0};
  std::atomic<int> m_readings{0};
  std::atomic<std::uint64_t> m_seenMs{0};
  std::mutex m_mutex;
  std::function<void()> m_interruption;  // guarded by m_mutex
  std::vector<std::weak_ptr<CWakeSignal>> m_waiters;
};
