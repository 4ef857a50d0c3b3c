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
  void ShowNoticeBubble(const QString& title, const QString& text) override {
    notices.push_back(title + QStringLiteral(": ") + text);
  }
  void QueueNewMailEvent(int kind, const QString& text) override {
    mailEvents.push_back(QStringLiteral("%1 %2").arg(kind).arg(text));
  }

  std::vector<BubbleMessage> bubbles;
  std::vector<QString> notices;
  std::vector<QString> mailEvents;
};
