#pragma once
// An event that waits in the incoming queue behind received messages: a callable that may own
// its record (a std::unique_ptr), so it is moved, never copied. Empty when default-made.

#include <memory>
#include <type_traits>
#include <utility>

class QueuedEvent {
 public:
  QueuedEvent() = default;
  template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, QueuedEvent>>>
  QueuedEvent(F run) : m_run(std::make_unique<Holder<F>>(std::move(run))) {}

  explicit operator bool() const { return m_run != nullptr; }
  void operator()() { m_run->Run(); }

 private:
  struct Callable {
    virtual ~Callable() = default;
    virtual void Run() = 0;
  };
  template <typename F>
  struct Holder final : Callable {
    explicit Holder(F f) : run(std::move(f)) {}
    void Run() override { run(); }
    F run;
  };
  std::unique_ptr<Callable> m_run;
};
