/*
 * Reads the system's tick count, which wraps after about 49.7 days, and the local time.
 */
#include "SystemMainWindowClock.h"

#include "Clock.h"

std::uint32_t SystemMainWindowClock::TickMs() {
  return GetTickCount();
}

QDateTime SystemMainWindowClock::LocalNow() {
  return QDateTime::currentDateTime();
}
