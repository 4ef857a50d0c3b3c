#pragma once
// The recording stand-in of the screen-capture window (CallRecorder.h): every capture is
// cancelled.

#include "CallRecorder.h"
#include "CaptureWindowCalls.h"

class CaptureWindowStandIn final : public CaptureWindowCalls {
 public:
  QImage RunCapture(QWidget*) override {
    CallRecorder::Record(u"screen capture", u"run the capture window");
    return {};
  }
};
