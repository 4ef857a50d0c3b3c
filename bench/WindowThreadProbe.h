#pragma once
// A 1 ms timer on the window thread: the longest gap between two of its ticks, less the
// millisecond itself, is the longest time the thread was held from its events (its stall).

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

class WindowThreadProbe {
 public:
  WindowThreadProbe() {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(1);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
      const double now = static_cast<double>(m_clock.nsecsElapsed()) / 1e6;
      m_longest = std::max(m_longest, now - m_last - 1);
      m_last = now;
      ++m_ticks;
    });
  }
  // Starts over: no stall seen yet.
  void Start() {
    m_clock.start();
    m_last = 0;
    m_longest = 0;
    m_ticks = 0;
    m_timer.start();
  }
  // Stops and gives the longest stall in milliseconds, the wait up to now included.
  double Stop() {
    m_timer.stop();
    const double now = static_cast<double>(m_clock.nsecsElapsed()) / 1e6;
    return std::max(m_longest, now - m_last - 1);
  }
  int Ticks() const { return m_ticks; }

 private:
  QTimer m_timer;
  QElapsedTimer m_clock;
  double m_last = 0;
  double m_longest = 0;
  int m_ticks = 0;
};
