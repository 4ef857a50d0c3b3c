#pragma once
// The screen capture that the capture hot key starts (the chat windows and the capture window
// build it). UI thread.

#include "UpwardCalls.h"

class ScreenCaptureCalls : public UpwardCalls<ScreenCaptureCalls> {
 public:
  // When the window in front is a shown chat window (alone or the current one of the tabbed
  // container), starts the capture there and returns true.
  virtual bool StartCaptureInForegroundWindow() { return false; }
  // Runs the capture window modally over the whole screen.
  virtual void RunCaptureWindow() {}
};
