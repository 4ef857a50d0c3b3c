/*
 * Runs posted jobs one at a time, in queue order, on a thread that Post starts when none exists.
 * The queue and flags are guarded by m_mutex, which Run releases during a job so that Post and
 * Stop can proceed. Stop joins the thread, so a job must not call it.
 */
#include "BackupWorker.h"

#include <algorithm>

CBackupWorker::CBackupWorker(std::size_t capacity) : m_capacity(capacity) {}

CBackupWorker::~CBackupWorker() {
  Stop();
}

bool CBackupWorker::Post(const QString& key, Job job) {
  std::lock_guard lock(m_mutex);
  if (m_stopping || m_queue.size() >= m_capacity) return false;
  // A running job has already left the queue, so its key can be queued again.
  if (std::any_of(m_queue.begin(), m_queue.end(),
                  [&](const Entry& entry) { return entry.key == key; }))
    return false;
  m_queue.push_back({key, std::move(job)});
  if (!m_thread.joinable()) m_thread = std::thread([this] { Run(); });
  m_wake.notify_one();
  return true;
}

void CBackupWorker::WaitIdle() {
  std::unique_lock lock(m_mutex);
  m_idle.wait(lock, [this] { return m_queue.empty() && !m_running; });
}

void CBackupWorker::Stop() {
  std::lock_guard serial(m_stopMutex);
  std::thread thread;
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
    m_stop = true;
    m_stop.notify_all();
    m_queue.clear();
    // Run needs m_mutex to finish, so the thread is moved out and joined after the lock is
    // released; joining under it would deadlock.
    thread = std::move(m_thread);
    m_wake.notify_all();
  }
  if (thread.joinable()) thread.join();
  std::lock_guard lock(m_mutex);
  m_stop = false;
  m_stopping = false;
  m_idle.notify_all();
}

void CBackupWorker::Run() {
  std::unique_lock lock(m_mutex);
  while (true) {
    m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
    if (m_stop) break;
    Entry entry = std::move(m_queue.front());
    m_queue.pop_front();
    m_running = true;
    lock.unlock();
    entry.job(m_stop);
    lock.lock();
    m_running = false;
    if (m_queue.empty()) m_idle.notify_all();
  }
  m_running = false;
}
