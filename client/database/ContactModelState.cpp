#include "ContactModelState.h"

ContactModelState& ContactModelState::Instance() {
  static ContactModelState state;
  return state;
}
