#include "PaintWorkers.h"

#include <QThreadPool>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// The tasks that occupy the pool's threads until each has one (or, if the pool cannot make
// them all, until the limit: a picture waiting for the pool never waits on these for longer).
struct Gathering {
  std::mutex mutex;
  std::condition_variable allArrived;
  int missing = 0;

  void ArriveAndWait() {
    constexpr std::chrono::seconds kLimit{1};
    std::unique_lock lock(mutex);
    if (--missing == 0) {
      allArrived.notify_all();
      return;
    }
    allArrived.wait_for(lock, kLimit, [this] { return missing <= 0; });
  }
};

}  // namespace

void StartPaintWorkers(QThreadPool* pool) {
  if (!pool) pool = QThreadPool::globalInstance();
  const int count = pool->maxThreadCount();
  if (count < 1) return;
  // Each task holds its thread until every task has one, so the pool cannot give two of them
  // the same thread; the first task starts the others, so the window's thread makes only one.
  auto gathering = std::make_shared<Gathering>();
  gathering->missing = count;
  pool->start([pool, gathering, count] {
    for (int i = 1; i < count; ++i) pool->start([gathering] { gathering->ArriveAndWait(); });
    gathering->ArriveAndWait();
  });
}
