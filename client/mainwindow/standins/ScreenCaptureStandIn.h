/*
 * Records requests for a screen capture under "screen capture" without taking one.
 */
#pragma once
// The recording stand-in of the screen capture (CallRecorder.h).

#include "CallRecorder.h"
#include "ScreenCaptureCalls.h"

class ScreenCaptureStandIn final : public ScreenCaptureCalls {
 public:
  bool StartCaptureInForegroundWindow() override {
    Record(u"start the capture in the window in front");
    // No capture takes place, so the answer is false each time.
    return false;
  }
  void RunCaptureWindow() override { Record(u"run the capture window"); }

 private:
  static void Record(QStringView what) { CallRecorder::Record(u"screen capture", what); }
};
