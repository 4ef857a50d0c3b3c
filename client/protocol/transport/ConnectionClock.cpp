#include "ConnectionClock.h"

#include <atomic>
#include <chrono>

#include "Clock.h"

namespace {
std::atomic<CConnectionClock*> g_clock{nullptr};
}  // namespace

void CWakeSignal::Notify() {
  {
    std::lock_guard lock(mutex);
    pending = true;
  }
  condition.notify_all();
}

CConnectionClock& CConnectionClock::Current() {
  static CBootClock bootClock;
  CConnectionClock* clock = g_clock;
  return clock != nullptr ? *clock : bootClock;
}

void CConnectionClock::SetCurrent(CConnectionClock* clock) {
  g_clock = clock;
}

std::uint64_t CBootClock::NowMs() {
  return BootTimeMs();
}

void CBootClock::WaitUntil(const std::shared_ptr<CWakeSignal>& signal, std::uint64_t deadlineMs) {
  std::unique_lock lock(signal->mutex);
  while (!signal->pending) {
    const std::uint64_t now = NowMs();
    if (now >= deadlineMs) return;
    // The wait runs on the monotonic clock; after a suspend the caller finds the jump on its
    // next look at NowMs.
    signal->condition.wait_for(lock, std::chrono::milliseconds(deadlineMs - now));
  }
  signal->pending = false;
}
