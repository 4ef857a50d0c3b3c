#pragma once
// The local time that names the copies of custom emoticon pictures; tests fix it. UI thread.

#include <QDateTime>

#include <functional>

class EmoticonClock {
 public:
  static QDateTime Now();
  // Tests: the time to give instead of the system's (an empty function restores it).
  static void Set(std::function<QDateTime()> now);
};
