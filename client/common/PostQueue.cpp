/*
 * Hands window messages from any thread to a consumer, first in, first out. Append adds under the
 * mutex and wakes a waiter; PostQueueTake sleeps on the condition variable until a record or the
 * stop flag lets it go. To end the consumer, set its flag first and then call
 * PostQueueWakeConsumer.
 */
#include "PostQueue.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

struct Queue {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<PostRecord> records;
};

Queue& TheQueue() {
  static Queue queue;
  return queue;
}

std::atomic<HWND> g_mainWindow{HWND{}};

void Append(PostRecord record) {
  Queue& queue = TheQueue();
  {
    std::lock_guard lock(queue.mutex);
    queue.records.push_back(std::move(record));
  }
  // Notified after the lock is released, so the woken thread need not wait for it.
  queue.changed.notify_one();
}

}  // namespace

void PostToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Append(PostRecord{window, message, wParam, lParam, {}});
}

void PostToWindow(HWND window, UINT message, WPARAM wParam, PostedPayload payload) {
  Append(PostRecord{window, message, wParam, 0, std::move(payload)});
}

void PostQueueClear() {
  std::deque<PostRecord> dropped;
  Queue& queue = TheQueue();
  {
    std::lock_guard lock(queue.mutex);
    dropped.swap(queue.records);
  }
  // The records (and their heap records) are destroyed here, outside the lock.
}

std::optional<PostRecord> PostQueueTake(const std::atomic<bool>& stop) {
  Queue& queue = TheQueue();
  std::unique_lock lock(queue.mutex);
  queue.changed.wait(lock, [&] { return stop || !queue.records.empty(); });
  // Stop wins over records still queued; this call leaves them in place.
  if (stop) return std::nullopt;
  PostRecord record = std::move(queue.records.front());
  queue.records.pop_front();
  return record;
}

void PostQueueWakeConsumer() {
  Queue& queue = TheQueue();
  // Taking the lock orders the wake-up after a consumer's look at its stop flag.
  { std::lock_guard lock(queue.mutex); }
  queue.changed.notify_all();
}

HWND GetMainWindowHandle() {
  return g_mainWindow;
}

void SetMainWindowHandle(HWND window) {
  g_mainWindow = window;
}
