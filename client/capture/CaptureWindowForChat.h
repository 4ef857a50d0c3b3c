#pragma once
// The screen capture as the conversation windows and the capture hot key run it
// (CaptureWindowCalls), registered for as long as the object lives: it freezes the desktop,
// runs the capture window modally over the parent and returns the finished picture (also on
// the clipboard); a picture saved to a file, a cancelled capture and a desktop without a
// readable screen give a null image, the last after telling the user why. The program makes
// one per sign-in. UI thread.

#include "CaptureWindowCalls.h"

class CaptureWindowForChat final : public CaptureWindowCalls {
 public:
  CaptureWindowForChat();
  ~CaptureWindowForChat() override;
  CaptureWindowForChat(const CaptureWindowForChat&) = delete;
  CaptureWindowForChat& operator=(const CaptureWindowForChat&) = delete;

  QImage RunCapture(QWidget* parent) override;
};
