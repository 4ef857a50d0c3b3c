/*
 * Holds the one shared state, created empty on first use.
 */
#include "FriendPendingState.h"

FriendPendingState& FriendPendingState::Instance() {
  static FriendPendingState state;
  return state;
}
