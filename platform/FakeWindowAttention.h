#pragma once
// The attention requests of tests: registered for its lifetime, it keeps every window it was
// asked to mark, in order, instead of asking the desktop.

#include <QPointer>
#include <QWidget>

#include <vector>

#include "WindowAttention.h"

class FakeWindowAttention final : public WindowAttention {
 public:
  FakeWindowAttention() { WindowAttention::Register(this); }
  ~FakeWindowAttention() override { WindowAttention::Register(nullptr); }
  FakeWindowAttention(const FakeWindowAttention&) = delete;
  FakeWindowAttention& operator=(const FakeWindowAttention&) = delete;

  void Alert(QWidget* window) override { alerted.push_back(window); }

  std::vector<QPointer<QWidget>> alerted;
};
