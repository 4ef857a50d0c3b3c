/*
 * Lets code that takes a MainWindowClock run on real system time.
 */
#pragma once
// The machine's clock.

#include "MainWindowClock.h"

class SystemMainWindowClock : public MainWindowClock {
 public:
  std::uint32_t TickMs() override;
  QDateTime LocalNow() override;
};
