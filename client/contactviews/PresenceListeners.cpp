/*
 * Keeps the registered lists as guarded pointers in one static vector and hands them each batch of
 * presence changes; every public function first drops the destroyed ones.
 */
#include "PresenceListeners.h"

#include <QPointer>

#include <algorithm>
#include <vector>

namespace {

std::vector<QPointer<CUserList>>& Listeners() {
  static std::vector<QPointer<CUserList>> listeners;
  return listeners;
}

void DropDead() {
  auto& listeners = Listeners();
  listeners.erase(std::remove_if(listeners.begin(), listeners.end(),
                                 [](const QPointer<CUserList>& list) { return list.isNull(); }),
                  listeners.end());
}

}  // namespace

void AddPresenceListener(CUserList* list) {
  DropDead();
  auto& listeners = Listeners();
  if (std::find(listeners.begin(), listeners.end(), list) == listeners.end()) {
    listeners.emplace_back(list);
  }
}

void BroadcastPresenceChange(std::span<const CUserList::PresenceChange> changes) {
  DropDead();
  // The copy keeps the loop valid if a handler registers another list meanwhile; a list destroyed
  // by an earlier handler shows up as null and is skipped.
  const std::vector<QPointer<CUserList>> copy = Listeners();
  for (const QPointer<CUserList>& list : copy) {
    if (!list) continue;
    if (changes.empty()) {
      list->OnPresenceRefresh();
    } else {
      list->ApplyPresenceChanges(changes);
    }
  }
}

int PresenceListenerCount() {
  DropDead();
  return static_cast<int>(Listeners().size());
}
