#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "TestSupport.h"
#include "Thread.h"

namespace {

// Waits for the stop request, then finishes only once its owner is blocked waiting for it.
class CSlowToStopThread : public CThread {
 public:
  std::atomic<bool> runReturned{false};
  const pid_t owner = CurrentThreadId();

 protected:
  void Run() override {
    {
      std::unique_lock lock(m_mutex);
      m_stopRequested.wait(lock, [this] { return m_bStop.load(); });
    }
    EXPECT_TRUE(WaitUntilThreadBlocked(owner));
    runReturned = true;
  }
  void Stop() override {
    {
      std::lock_guard lock(m_mutex);
      CThread::Stop();
    }
    m_stopRequested.notify_all();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_stopRequested;
};

TEST(ThreadTest, StopAndWaitReturnsOnlyAfterRunReturned) {
  CSlowToStopThread thread;
  EXPECT_FALSE(thread.m_bRunning);
  EXPECT_EQ(thread.Start(), 0);
  EXPECT_TRUE(thread.m_bRunning);
  thread.StopAndWait();
  EXPECT_TRUE(thread.runReturned);
  EXPECT_FALSE(thread.m_bRunning);
  EXPECT_TRUE(thread.m_bStop);
}

class CQuickThread : public CThread {
 public:
  std::atomic<bool> ran{false};

 protected:
  void Run() override { ran = true; }
};

TEST(ThreadTest, StopRightAfterStartStillWaitsForTheThread) {
  // The owner deletes the object right after StopAndWait; ASan reports a thread that is
  // still starting up.
  for (int i = 0; i < 50; ++i) {
    auto thread = std::make_unique<CQuickThread>();
    thread->Start();
    thread->StopAndWait();
    EXPECT_TRUE(thread->ran);
  }
}

TEST(ThreadTest, StopAndWaitOnAThreadThatNeverStartedReturnsAtOnce) {
  CQuickThread thread;
  thread.StopAndWait();
  EXPECT_FALSE(thread.ran);
  EXPECT_TRUE(thread.m_bStop);
}

std::atomic<int> g_selfDeleted{0};

class CSelfDeletingThread : public CThread {
 public:
  CSelfDeletingThread() { m_bAutoDelete = true; }
  ~CSelfDeletingThread() override { ++g_selfDeleted; }

 protected:
  void Run() override {}
};

TEST(ThreadTest, AutoDeleteThreadDeletesItselfAfterRun) {
  const int before = g_selfDeleted;
  (new CSelfDeletingThread)->Start();
  EXPECT_TRUE(WaitUntil([&] { return g_selfDeleted == before + 1; }));
}

}  // namespace

TEST(ThreadTest, WaitForEndIsBoundedAndSeesTheEnd) {
  CSlowToStopThread thread;
  EXPECT_TRUE(thread.WaitForEnd(std::chrono::milliseconds(0)));  // never started
  thread.Start();
  EXPECT_FALSE(thread.WaitForEnd(std::chrono::milliseconds(0)));
  // Stopped from another thread; Run returns only once this thread waits for the end.
  std::thread stopper([&thread] { thread.StopAndWait(); });
  EXPECT_TRUE(thread.WaitForEnd(std::chrono::seconds(60)));
  EXPECT_TRUE(thread.runReturned);
  stopper.join();
}
