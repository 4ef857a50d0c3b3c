#pragma once
// The tips of tests: registered for their lifetime, they keep every message bubble asked for.

#include <vector>

#include "TipsCalls.h"

class RecordingTips final : public TipsCalls {
 public:
  RecordingTips() { TipsCalls::Register(this); }
  ~RecordingTips() override { TipsCalls::Register(nullptr); }
  RecordingTips(const RecordingTips&) = delete;
  RecordingTips& operator=(const RecordingTips&) = delete;

  void ShowMessageBubble(const BubbleMessage& message) override { bubbles.push_back(message); }

  std::vector<BubbleMessage> bubbles;
};
