/*
 * Hands out the registered player through an atomic pointer it does not own, or a shared fallback
 * without one.
 */
#include "EventSoundPlayer.h"

#include <atomic>

namespace {

std::atomic<EventSoundPlayer*> g_registered{nullptr};

}  // namespace

EventSoundPlayer& EventSoundPlayer::Current() {
  static EventSoundPlayer silent;
  EventSoundPlayer* player = g_registered.load();
  return player ? *player : silent;
}

void EventSoundPlayer::Register(EventSoundPlayer* player) {
  g_registered.store(player);
}
