#pragma once
// An animation timeline that the test steps: Step(ms) delivers the frame at that elapsed time.

#include <functional>

#include "AnimationTimeline.h"

class ManualTimeline : public AnimationTimeline {
 public:
  void Start(int durationMs, std::function<void(int elapsedMs)> frame) override {
    m_frame = std::move(frame);
    m_duration = durationMs;
    m_running = true;
  }
  void Stop() override { m_running = false; }

  // The frame at elapsedMs; the run ends with the frame at its duration.
  void Step(int elapsedMs) {
    if (!m_running) return;
    if (elapsedMs >= m_duration) m_running = false;
    m_frame(elapsedMs);
  }
  void Finish() { Step(m_duration); }
  bool Running() const { return m_running; }
  int Duration() const { return m_duration; }

 private:
  std::function<void(int)> m_frame;
  int m_duration = 0;
  bool m_running = false;
};
