#pragma once
// The screen-capture window as the conversation windows run it (the capture library builds
// it). UI thread.

#include <QImage>

#include "UpwardCalls.h"

class QWidget;

class CaptureWindowCalls : public UpwardCalls<CaptureWindowCalls> {
 public:
  // Runs the capture window modally over the parent; the picture the user finished, or a null
  // image when the capture was cancelled (or cannot run).
  virtual QImage RunCapture(QWidget* /*parent*/) { return {}; }
};
