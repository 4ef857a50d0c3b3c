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

namespace {

// Ends on the stop request; its per-thread state is released only once the thread that asked
// is blocked waiting, so a wait that ends with Run (and not with the thread) returns early.
std::atomic<bool> g_threadStateReleased{false};

struct CThreadState {
  pid_t waiter = 0;
  ~CThreadState() {
    EXPECT_TRUE(WaitUntilThreadBlocked(waiter));
    g_threadStateReleased = true;
  }
};

class CStateHoldingThread : public CThread {
 public:
  explicit CStateHoldingThread(pid_t waiter) : m_waiter(waiter) {}

 protected:
  void Run() override {
    thread_local CThreadState state;
    state.waiter = m_waiter;
    // Only the flag is set by the program's end: the thread looks at it every 10 ms.
    std::unique_lock lock(m_mutex);
    while (
        !m_wake.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_bStop.load(); })) {
    }
  }

 private:
  const pid_t m_waiter;
  std::mutex m_mutex;
  std::condition_variable m_wake;
};

// Ignores stop requests until it is released.
class CStubbornThread : public CThread {
 public:
  void Release() {
    {
      std::lock_guard lock(m_mutex);
      m_release = true;
    }
    m_wake.notify_all();
  }

 protected:
  void Run() override {
    std::unique_lock lock(m_mutex);
    m_wake.wait(lock, [this] { return m_release; });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_release = false;
};

}  // namespace

TEST(ThreadTest, StopAllAndJoinWaitsUntilEachThreadHasEndedEntirely) {
  g_threadStateReleased = false;
  auto* thread = new CStateHoldingThread(CurrentThreadId());
  thread->m_bAutoDelete = true;
  thread->Start();
  EXPECT_TRUE(CThread::StopAllAndJoin(std::chrono::seconds(60)));
  EXPECT_TRUE(g_threadStateReleased);
}

TEST(ThreadTest, StopAllAndJoinGivesUpAfterItsLimit) {
  CStubbornThread thread;
  thread.Start();
  EXPECT_FALSE(CThread::StopAllAndJoin(std::chrono::milliseconds(50)));
  EXPECT_TRUE(thread.m_bRunning);
  EXPECT_TRUE(thread.m_bStop);
  thread.Release();
  EXPECT_TRUE(CThread::StopAllAndJoin(std::chrono::seconds(10)));
  EXPECT_FALSE(thread.m_bRunning);
}
