#pragma once
// The recording stand-in of the broadcast windows (CallRecorder.h).

#include "BroadcastWindowCalls.h"
#include "CallRecorder.h"

class BroadcastWindowStandIn final : public BroadcastWindowCalls {
 public:
  void OpenWindow(HWND) override {
    CallRecorder::Record(u"broadcast windows", u"show the broadcast window");
  }
};
