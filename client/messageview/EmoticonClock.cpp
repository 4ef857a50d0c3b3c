/*
 * Returns the system's local time unless a replacement function is set, which is then asked
 * instead.
 */
#include "EmoticonClock.h"

namespace {

std::function<QDateTime()>& Override() {
  static std::function<QDateTime()> now;
  return now;
}

}  // namespace

QDateTime EmoticonClock::Now() {
  return Override() ? Override()() : QDateTime::currentDateTime();
}

void EmoticonClock::Set(std::function<QDateTime()> now) {
  Override() = std::move(now);
}
