#pragma once
// A clock for the main window's timers that moves only when a test moves it on, firing the
// timers armed on it as their times come (in order of time, then of id).

#include <QDateTime>

#include <cstdint>
#include <functional>
#include <map>

#include "MainWindowClock.h"
#include "TimerHost.h"

class FakeTimerClock : public MainWindowClock, public TimerHost {
 public:
  // Starts on Monday 14 December 2026, 10:00 local time.
  FakeTimerClock();
  explicit FakeTimerClock(const QDateTime& start);

  std::uint32_t TickMs() override { return m_baseTick + static_cast<std::uint32_t>(m_elapsed); }
  QDateTime LocalNow() override { return m_start.addMSecs(static_cast<qint64>(m_elapsed)); }
  void SetTimer(UINT_PTR id, UINT elapseMs) override;
  void KillTimer(UINT_PTR id) override;

  bool Armed(UINT_PTR id) const { return m_armed.count(id) != 0; }
  // The period of an armed timer, 0 when it is not armed.
  UINT Period(UINT_PTR id) const;
  // Every armed timer with its period.
  std::map<UINT_PTR, UINT> ArmedTimers() const;
  // Moves the time on, running onTimer for every tick that falls due on the way.
  void Advance(std::uint64_t ms);
  // Sets the local time of day (and the date) without firing anything.
  void SetLocalNow(const QDateTime& now);

  std::function<void(UINT_PTR)> onTimer;

 private:
  struct Timer {
    UINT period;
    std::uint64_t due;
  };
  QDateTime m_start;
  std::uint32_t m_baseTick = 5000000;
  std::uint64_t m_elapsed = 0;
  std::map<UINT_PTR, Timer> m_armed;
};
