/*
 * Checks the bound, the order and the shutdown of a queue that runs its jobs on a worker thread.
 * Gate blocks the worker inside a job, so the tests can fill the queue to a known level without
 * depending on timing.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "WorkerQueue.h"

namespace {

// A first job that holds the worker until the test opens the gate.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false;
  bool open = false;

  void Hold() {
    std::unique_lock lock(mutex);
    entered = true;
    changed.notify_all();
    // Waiting releases the mutex, so WaitEntered and Open can get in while the worker is held
    // here.
    changed.wait(lock, [this] { return open; });
  }
  void WaitEntered() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return entered; });
  }
  void Open() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
};

}  // namespace

TEST(WorkerQueue, JobsBeyondTheBoundAreRefusedAndTheTakenOnesRunInOrder) {
  CWorkerQueue queue(3);
  Gate gate;
  std::vector<int> ran;  // written by the worker only
  ASSERT_TRUE(queue.TryPost([&] { gate.Hold(); }));
  // The gate job must have left the queue first; if it were still waiting, it would use one of the
  // three places and only two more jobs would fit.
  gate.WaitEntered();
  std::vector<bool> taken;
  for (int i = 0; i < 10; ++i)
    taken.push_back(queue.TryPost([&ran, i] { ran.push_back(i); }));
  EXPECT_EQ(taken,
            (std::vector<bool>{true, true, true, false, false, false, false, false, false, false}));
  EXPECT_EQ(queue.Waiting(), 3u);
  gate.Open();
  queue.Stop();  // runs what it took, then joins
  // Reading the plain vector is sound because Stop has joined the worker.
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(queue.Waiting(), 0u);
  EXPECT_FALSE(queue.TryPost([] {}));
}

TEST(WorkerQueue, TheDestructorWaitsForTheJobsItTook) {
  std::atomic<int> ran{0};
  {
    // The bound equals the number of jobs, so every post fits even if the worker has not begun.
    CWorkerQueue queue(8);
    for (int i = 0; i < 8; ++i)
      ASSERT_TRUE(queue.TryPost([&ran] { ++ran; }));
  }
  EXPECT_EQ(ran.load(), 8);
}

TEST(WorkerQueue, StoppingANeverStartedQueueReturnsAtOnce) {
  CWorkerQueue queue(1);
  queue.Stop();
  EXPECT_FALSE(queue.TryPost([] {}));
}
