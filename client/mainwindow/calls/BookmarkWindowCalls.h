#pragma once
// What the application centre asks of the bookmarks window (the feed's web pages above it): to
// show it from the bookmarks launcher. The feed registers its implementation (UpwardCalls.h).
// UI thread.

#include "UpwardCalls.h"

class BookmarkWindowCalls : public UpwardCalls<BookmarkWindowCalls> {
 public:
  // Shows the window: the first time with the default bookmark opened, later back in its list
  // and brought to the front.
  virtual void Open() {}
};
