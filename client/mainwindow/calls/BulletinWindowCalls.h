#pragma once
// The bulletin board as the application centre's launcher opens it (the team tools build it).
// UI thread.

#include "UpwardCalls.h"

class BulletinWindowCalls : public UpwardCalls<BulletinWindowCalls> {
 public:
  // Creates the bulletin window the first time, then brings it back to the front.
  virtual void Open() {}
};
