#pragma once
// What the application centre asks of the notes window (the team tools above it): to make it
// hidden when the page initialises after sign-in, so that its reminders run while the user is
// signed in, and to show it from the notes launcher. The team tools register their
// implementation (UpwardCalls.h). UI thread.

#include "UpwardCalls.h"

class NoteWindowCalls : public UpwardCalls<NoteWindowCalls> {
 public:
  virtual void CreateHidden() {}
  // Shows the window: centred when it was hidden, else brought to the front as it was left.
  virtual void Open() {}
};
