#pragma once
// The clock of the connection's timings (2 s resends, 30 s heartbeat, 180 s sleep detection).
// It counts milliseconds since boot, across a suspend, so that a machine that slept shows as
// a jump. Threads wait through the clock on a wake signal, so a test clock can move time on
// and wake every waiter at once.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

// "Something happened" for one waiting thread: queued packets, a stop request. Notify from
// any thread; the waiter takes the pending flag when its wait ends.
class CWakeSignal {
 public:
  void Notify();

  std::mutex mutex;
  std::condition_variable condition;
  bool pending = false;  // guarded by mutex
};

class CConnectionClock {
 public:
  virtual ~CConnectionClock() = default;
  // Milliseconds since boot (the real clock: BootTimeMs).
  virtual std::uint64_t NowMs() = 0;
  // Returns when the signal is notified (clearing its pending flag) or the clock has reached
  // deadlineMs, whichever comes first.
  virtual void WaitUntil(const std::shared_ptr<CWakeSignal>& signal, std::uint64_t deadlineMs) = 0;

  // The clock in use: the real one unless a test set another (never null).
  static CConnectionClock& Current();
  // For tests: null restores the real clock. The clock must outlive every connection thread.
  static void SetCurrent(CConnectionClock* clock);
};

// The real clock.
class CBootClock : public CConnectionClock {
 public:
  std::uint64_t NowMs() override;
  void WaitUntil(const std::shared_ptr<CWakeSignal>& signal, std::uint64_t deadlineMs) override;
};
