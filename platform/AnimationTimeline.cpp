#include "AnimationTimeline.h"

void QtAnimationTimeline::Start(int durationMs, std::function<void(int elapsedMs)> frame) {
  m_animation.stop();
  m_animation.disconnect();
  // The values are set before the frame function listens: setting them recomputes the
  // current value, which is no frame of the new run.
  m_animation.setDuration(durationMs);
  m_animation.setStartValue(0);
  m_animation.setEndValue(durationMs);
  QObject::connect(&m_animation, &QVariantAnimation::valueChanged, &m_animation,
                   [frame = std::move(frame)](const QVariant& value) { frame(value.toInt()); });
  m_animation.start();
}

void QtAnimationTimeline::Stop() {
  m_animation.stop();
}
