#pragma once
// The keys of the sign-in notices: the elements get the input first, and Enter and Escape do
// nothing else there (neither closes the window).

#include "InputMessage.h"

class CSkinDialogBase;

// True when the dialog's elements took the message or it is Enter or Escape.
bool RouteAndSwallowEnterEscape(CSkinDialogBase& dialog, const InputMessage& msg);
