#pragma once
// One background thread that runs queued jobs in arrival order, with a bound on how many
// jobs may wait. A flood of work therefore costs one thread and a bounded list; what does not
// fit is refused and stays with the caller. The thread starts with the first job and is
// joined by Stop (or the destructor).

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class CWorkerQueue {
 public:
  using Job = std::function<void()>;

  // At most `capacity` jobs wait besides the one running.
  explicit CWorkerQueue(std::size_t capacity);
  ~CWorkerQueue();
  CWorkerQueue(const CWorkerQueue&) = delete;
  CWorkerQueue& operator=(const CWorkerQueue&) = delete;

  // Queues a job; false (the job is not taken) when `capacity` jobs are already waiting or
  // the queue was stopped. Any thread.
  bool TryPost(Job job);
  // Runs the jobs already taken to their end, then joins the thread; later posts are
  // refused. Not from a job.
  void Stop();
  // The jobs waiting now (not counting the one running).
  std::size_t Waiting() const;

 private:
  void Run();

  const std::size_t m_capacity;
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<Job> m_jobs;  // guarded by m_mutex, like the two below
  bool m_stopping = false;
  std::thread m_worker;
};
