#include "Thread.h"

#include <algorithm>
#include <map>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <vector>

namespace {

// The threads started and not yet joined. A thread that has left Run is joined by the next
// Start or by StopAllAndJoin; joining it waits until it has released its per-thread state.
struct ThreadRegistry {
  std::mutex mutex;
  std::condition_variable changed;
  std::unordered_set<CThread*> inRun;
  std::map<std::thread::id, std::thread> handles;
  std::vector<std::thread::id> ended;

  // Takes the handles of the threads that have left Run; the caller joins them unlocked.
  std::vector<std::thread> TakeEnded() {
    std::vector<std::thread> done;
    std::erase_if(ended, [&](std::thread::id id) {
      const auto handle = handles.find(id);
      if (handle == handles.end()) return false;  // its Start has not stored it yet
      done.push_back(std::move(handle->second));
      handles.erase(handle);
      return true;
    });
    return done;
  }
};

// Never destroyed: at the process's end it may still hold threads that did not end in time.
ThreadRegistry& Registry() {
  static ThreadRegistry* registry = new ThreadRegistry;
  return *registry;
}

void JoinAll(std::vector<std::thread>& threads) {
  for (std::thread& thread : threads)
    thread.join();
}

}  // namespace

int CThread::Start() {
  // Running from here on, so an owner that stops the thread right after Start waits for it
  // instead of deleting the object under a thread that has not begun yet.
  m_bRunning = true;
  ThreadRegistry& registry = Registry();
  std::vector<std::thread> ended;
  {
    std::lock_guard lock(registry.mutex);
    registry.inRun.insert(this);
    try {
      std::thread thread(&CThread::ThreadProc, this);
      const std::thread::id id = thread.get_id();
      registry.handles.emplace(id, std::move(thread));
    } catch (const std::system_error&) {
      registry.inRun.erase(this);
      m_bRunning = false;
    }
    ended = registry.TakeEnded();
  }
  JoinAll(ended);
  return 0;
}

bool CThread::StopAllAndJoin(std::chrono::milliseconds limit) {
  ThreadRegistry& registry = Registry();
  std::unique_lock lock(registry.mutex);
  // Only the flag: a thread's own Stop may take a lock that the thread holds while it starts
  // another one.
  for (CThread* thread : registry.inRun)
    thread->m_bStop = true;
  const bool allLeftRun =
      registry.changed.wait_for(lock, limit, [&registry] { return registry.inRun.empty(); });
  std::vector<std::thread> ended = registry.TakeEnded();
  lock.unlock();
  JoinAll(ended);
  return allLeftRun;
}

void CThread::StopAndWait() {
  Stop();
  std::unique_lock lock(m_finishedMutex);
  m_finished.wait(lock, [this] { return !m_bRunning; });
}

bool CThread::WaitForEnd(std::chrono::milliseconds limit) {
  std::unique_lock lock(m_finishedMutex);
  return m_finished.wait_for(lock, limit, [this] { return !m_bRunning; });
}

unsigned CThread::ThreadProc(CThread* thread) {
  thread->m_bRunning = true;
  thread->Run();
  // Out of the registry before the object can go, so StopAllAndJoin never touches it again.
  ThreadRegistry& registry = Registry();
  {
    std::lock_guard lock(registry.mutex);
    registry.inRun.erase(thread);
    registry.ended.push_back(std::this_thread::get_id());
  }
  registry.changed.notify_all();
  if (thread->m_bAutoDelete) {
    delete thread;
  } else {
    // The owner may delete the object as soon as it sees m_bRunning false: nothing of it is
    // touched after the lock is released.
    std::lock_guard lock(thread->m_finishedMutex);
    thread->m_bRunning = false;
    thread->m_finished.notify_all();
  }
  return 0;
}
