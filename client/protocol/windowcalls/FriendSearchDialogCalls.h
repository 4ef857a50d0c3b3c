#pragma once
// What the answer with the contacts' friend-validation types asks of the search dialog. The
// dialog registers itself while it exists; without it the call does nothing. UI thread.

#include "UpwardCalls.h"

class FriendSearchDialogCalls : public UpwardCalls<FriendSearchDialogCalls> {
 public:
  // Redraws the result page from the validation types now known.
  virtual void RedrawSearchResults() {}
};
