#include <gtest/gtest.h>

#include <QDir>
#include <QThreadPool>

#include <chrono>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

#include "PaintWorkers.h"

namespace {

int ProcessThreads() {
  return static_cast<int>(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs |
                                                                             QDir::NoDotAndDotDot)
                              .size());
}

// Waits (ten seconds at most) for the pool to have no more than `count` threads at work.
bool ActiveFallsTo(const QThreadPool& pool, int count) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (pool.activeThreadCount() > count) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Every thread of the pool is started at once, each one made only once: a pool that reused one
// idle thread for all the tasks would leave the first pictures to start the rest.
TEST(PaintWorkers, ThePoolStartsEachOfItsThreads) {
  // The pools live to the end, so that no thread of an earlier one is ending meanwhile.
  std::vector<std::unique_ptr<QThreadPool>> pools;
  for (int threads : {1, 2, 5}) {
    QThreadPool& pool = *pools.emplace_back(std::make_unique<QThreadPool>());
    pool.setMaxThreadCount(threads);
    pool.setExpiryTimeout(-1);
    const int before = ProcessThreads();
    StartPaintWorkers(&pool);
    // The tasks ended with their threads left idle (a wait for the pool would end them).
    ASSERT_TRUE(ActiveFallsTo(pool, 0));
    EXPECT_EQ(ProcessThreads() - before, threads) << threads << " threads";
  }
}

// A pool with a thread busy elsewhere cannot give every task a thread: the tasks that have one
// let it go rather than hold the pool until that thread is free.
TEST(PaintWorkers, ABusyThreadDoesNotHoldThePool) {
  QThreadPool pool;
  pool.setMaxThreadCount(3);
  std::latch busy(1), release(1);
  pool.start([&] {
    busy.count_down();
    release.wait();
  });
  busy.wait();
  StartPaintWorkers(&pool);
  EXPECT_TRUE(ActiveFallsTo(pool, 1));
  release.count_down();
  pool.waitForDone();
}

}  // namespace
