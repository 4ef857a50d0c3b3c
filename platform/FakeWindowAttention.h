#pragma once
// Window attention for tests: registers itself while it lives and records each call in order.

#include <vector>

#include "WindowAttention.h"

class FakeWindowAttention final : public WindowAttention {
 public:
  struct Call {
    QWidget* window;
    bool alert;  // false: Stop
    bool operator==(const Call&) const = default;
  };

  FakeWindowAttention() { Register(this); }
  ~FakeWindowAttention() override { Register(nullptr); }
  FakeWindowAttention(const FakeWindowAttention&) = delete;
  FakeWindowAttention& operator=(const FakeWindowAttention&) = delete;

  void Alert(QWidget* window) override { calls.push_back({window, true}); }
  void Stop(QWidget* window) override { calls.push_back({window, false}); }

  std::vector<Call> calls;
};
