/*
 * Provides the single shared contact state, created at first use, and resets it.
 */
#include "ContactModelState.h"

void ContactModelState::Reset() {
  orgType = 0;
  presenceMode = 0;
  presenceKnown.clear();
  presenceQueried.clear();
}

ContactModelState& ContactModelState::Instance() {
  static ContactModelState state;
  return state;
}
