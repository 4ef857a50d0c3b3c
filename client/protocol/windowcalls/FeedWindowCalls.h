#pragma once
// What the feed answers ask of the feed window. The window registers itself while it is open;
// without it the window counts as closed and every call does nothing. UI thread.

#include <cstdint>

#include "UpwardCalls.h"

class FeedWindowCalls : public UpwardCalls<FeedWindowCalls> {
 public:
  virtual bool IsOpen() const { return false; }
  // Rebuilds the discussion page of the post in the window's view.
  virtual void ShowFeedPage(std::int32_t /*feedSid*/) {}
};
