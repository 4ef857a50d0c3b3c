/*
 * Time is kept as milliseconds elapsed since construction, and due times lie on that same scale,
 * so changing the local time leaves the armed timers as they are.
 */
#include "FakeTimerClock.h"

FakeTimerClock::FakeTimerClock() : FakeTimerClock(QDateTime(QDate(2026, 12, 14), QTime(10, 0))) {}

FakeTimerClock::FakeTimerClock(const QDateTime& start) : m_start(start) {}

void FakeTimerClock::SetTimer(UINT_PTR id, UINT elapseMs) {
  m_armed[id] = Timer{elapseMs, m_elapsed + elapseMs};
}

void FakeTimerClock::KillTimer(UINT_PTR id) {
  m_armed.erase(id);
}

UINT FakeTimerClock::Period(UINT_PTR id) const {
  const auto found = m_armed.find(id);
  return found == m_armed.end() ? 0 : found->second.period;
}

std::map<UINT_PTR, UINT> FakeTimerClock::ArmedTimers() const {
  std::map<UINT_PTR, UINT> timers;
  for (const auto& [id, timer] : m_armed)
    timers[id] = timer.period;
  return timers;
}

void FakeTimerClock::Advance(std::uint64_t ms) {
  const std::uint64_t target = m_elapsed + ms;
  for (;;) {
    // Searched afresh each round, because onTimer may arm or kill timers. The strict comparison
    // keeps the lowest id among equal due times.
    auto next = m_armed.end();
    for (auto it = m_armed.begin(); it != m_armed.end(); ++it) {
      if (it->second.due <= target && (next == m_armed.end() || it->second.due < next->second.due))
        next = it;
    }
    if (next == m_armed.end()) break;
    m_elapsed = next->second.due;
    // Copied before the handler runs, which may erase this entry. A period of 0 steps 1 ms, or the
    // loop would never end.
    const UINT_PTR id = next->first;
    // The next tick is due one period on, unless the handler kills or re-arms the timer.
    next->second.due += next->second.period == 0 ? 1 : next->second.period;
    if (onTimer) onTimer(id);
  }
  m_elapsed = target;
}

void FakeTimerClock::SetLocalNow(const QDateTime& now) {
  m_start = now.addMSecs(-static_cast<qint64>(m_elapsed));
}
