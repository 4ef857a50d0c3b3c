/*
 * Picks at most one of the caller's two actions for a pressed key and runs it; false means that
 * nothing ran.
 */
#include "DialogKeys.h"

bool TakeDialogKey(const InputMessage& msg, const DialogKeyActions& actions) {
  if (msg.message != WM_KEYDOWN) return false;
  const std::function<void()>* action = nullptr;
  if (msg.key == Qt::Key_Escape) {
    action = &actions.escape;
  } else if (msg.key == Qt::Key_Return || msg.key == Qt::Key_Enter) {
    action = &actions.enter;
  }
  if (!action || !*action) return false;
  (*action)();
  return true;
}
