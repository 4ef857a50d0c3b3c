#pragma once
// The thread that runs the daily database checks and copies off the threads that open
// databases: one per process, started by the first job, with a bounded queue. A job gets the
// worker's stop flag and returns early when it is set. Stop sets the flag, drops the queued
// jobs and joins the thread (the next Post starts it again); the destructor stops it.

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class CBackupWorker {
 public:
  using Job = std::function<void(const std::atomic<bool>& stop)>;

  explicit CBackupWorker(std::size_t capacity);
  ~CBackupWorker();
  CBackupWorker(const CBackupWorker&) = delete;
  CBackupWorker& operator=(const CBackupWorker&) = delete;

  // Queues the job under key; false (nothing queued) when a job of that key is already
  // waiting or the queue is full.
  [[nodiscard]] bool Post(const QString& key, Job job);
  // Blocks until no job is queued or running.
  void WaitIdle();
  void Stop();

 private:
  struct Entry {
    QString key;
    Job job;
  };

  void Run();

  const std::size_t m_capacity;
  std::mutex m_stopMutex;  // one Stop at a time
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_idle;
  std::deque<Entry> m_queue;
  bool m_running = false;
  bool m_stopping = false;  // Post refuses jobs until Stop has joined the thread
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};
