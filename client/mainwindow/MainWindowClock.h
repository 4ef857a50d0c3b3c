#pragma once
// The time as the main window's timers read it: a millisecond tick count and the local date
// and time. SystemMainWindowClock is the machine's; tests move a fake one on.

#include <QDateTime>

#include <cstdint>

class MainWindowClock {
 public:
  virtual ~MainWindowClock() = default;
  // Monotonic milliseconds, 32 bits (compare with unsigned subtraction).
  virtual std::uint32_t TickMs() = 0;
  virtual QDateTime LocalNow() = 0;
};
