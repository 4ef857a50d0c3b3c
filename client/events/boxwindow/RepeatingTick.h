#pragma once
// A repeating call every so many milliseconds: a Qt timer in the program, stepped by hand in
// tests. UI thread.

#include <QTimer>

#include <functional>
#include <memory>

class RepeatingTick {
 public:
  virtual ~RepeatingTick() = default;
  virtual void Start(int intervalMs, std::function<void()> tick) = 0;
  virtual void Stop() = 0;
};

class QtRepeatingTick final : public RepeatingTick {
 public:
  void Start(int intervalMs, std::function<void()> tick) override {
    QObject::disconnect(&m_timer, nullptr, nullptr, nullptr);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, std::move(tick));
    m_timer.start(intervalMs);
  }
  void Stop() override { m_timer.stop(); }

 private:
  QTimer m_timer;
};
