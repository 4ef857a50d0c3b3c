/*
 * Answers each time query from a replaceable function, or from the real clock while that function
 * is empty.
 */
#include "ChatClock.h"

#include <QDateTime>

#include "Clock.h"

namespace {

// Built on first use, so a clock may be set even during the static initialisation of another
// source file.
std::function<std::int64_t()>& Clock() {
  static std::function<std::int64_t()> clock;
  return clock;
}

std::function<std::uint64_t()>& Monotonic() {
  static std::function<std::uint64_t()> clock;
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

std::uint64_t MonotonicNowMs() {
  return Monotonic() ? Monotonic()() : MonotonicMs();
}

void SetMonotonic(std::function<std::uint64_t()> clock) {
  Monotonic() = std::move(clock);
}

}  // namespace ChatClock
