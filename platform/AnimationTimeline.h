#pragma once
// The frames of a short animation: the time elapsed since it started, from 0 to its duration.
// QtAnimationTimeline takes them from Qt's animation timer; tests give one they step by hand.
// UI thread.

#include <QVariantAnimation>

#include <functional>

class AnimationTimeline {
 public:
  virtual ~AnimationTimeline() = default;
  // Calls frame with the elapsed milliseconds, rising, the last call with durationMs itself,
  // until Stop (a second Start restarts with the new frame function).
  virtual void Start(int durationMs, std::function<void(int elapsedMs)> frame) = 0;
  virtual void Stop() = 0;
};

class QtAnimationTimeline final : public AnimationTimeline {
 public:
  void Start(int durationMs, std::function<void(int elapsedMs)> frame) override;
  void Stop() override;

 private:
  QVariantAnimation m_animation;
};
