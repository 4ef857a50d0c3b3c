#pragma once
// The Escape and Enter keys of a small dialog, taken in one place: Escape runs the dialog's
// cancel action, Enter (of the main keyboard or the keypad) its default action. A key whose
// action is empty, or any other message, goes on to the dialog's other handling.
//
//   if (TakeDialogKey(msg, {[this] { EndDialogEx(IDCANCEL); }, [this] { Save(); }})) return true;

#include <functional>

#include "InputMessage.h"

struct DialogKeyActions {
  std::function<void()> escape;
  std::function<void()> enter;
};

// True when the message was Escape or Enter pressed and its action ran.
bool TakeDialogKey(const InputMessage& msg, const DialogKeyActions& actions);
