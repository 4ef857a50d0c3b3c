/*
 * Hands callers the registered implementation or a shared do-nothing object, so they need no null
 * check.
 */
#include "FriendWindowCalls.h"

namespace {

CFriendWindowCalls& NoWindows() {
  static CFriendWindowCalls none;
  return none;
}

CFriendWindowCalls* registered = nullptr;  // user-interface thread only

}  // namespace

CFriendWindowCalls& FriendWindowCalls() {
  return registered != nullptr ? *registered : NoWindows();
}

// Not owned: pass null before the object is destroyed.
void SetFriendWindowCalls(CFriendWindowCalls* calls) {
  registered = calls;
}
