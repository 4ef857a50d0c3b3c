#pragma once
// The time and cursor a pop-up that closes itself reads: a tick every period, the frames of
// its slide into view and the cursor's screen position. QtPopupClock is the machine's (a
// QTimer, Qt's animation timer and QCursor); tests give one they tick by hand. UI thread.

#include <QPoint>
#include <QTimer>

#include <functional>

#include "AnimationTimeline.h"

class PopupClock {
 public:
  virtual ~PopupClock() = default;
  // Calls tick every periodMs until Stop (a second Start restarts it).
  virtual void Start(int periodMs, std::function<void()> tick) = 0;
  virtual void Stop() = 0;
  virtual QPoint CursorPos() const = 0;
  // The timeline of the pop-up's slide.
  virtual AnimationTimeline& Frames() = 0;
};

class QtPopupClock final : public PopupClock {
 public:
  void Start(int periodMs, std::function<void()> tick) override;
  void Stop() override;
  QPoint CursorPos() const override;
  AnimationTimeline& Frames() override { return m_frames; }

 private:
  QTimer m_timer;
  QtAnimationTimeline m_frames;
};
