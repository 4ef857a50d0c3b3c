#include "ChatClock.h"

#include <QDateTime>

namespace {

std::function<std::int64_t()>& Clock() {
  static std::function<std::int64_t()> clock;
  return clock;
}

}  // namespace

namespace ChatClock {

std::int64_t Now() {
  return Clock() ? Clock()() : QDateTime::currentSecsSinceEpoch();
}

void Set(std::function<std::int64_t()> clock) {
  Clock() = std::move(clock);
}

}  // namespace ChatClock
