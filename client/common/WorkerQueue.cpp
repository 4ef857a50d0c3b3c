/*
 * Producers append jobs under the mutex and one worker takes them from the front, with the lock
 * released while a job runs so that posting goes on meanwhile.
 */
#include "WorkerQueue.h"

#include <system_error>

CWorkerQueue::CWorkerQueue(std::size_t capacity) : m_capacity(capacity) {}

CWorkerQueue::~CWorkerQueue() {
  Stop();
}

bool CWorkerQueue::TryPost(Job job) {
  {
    std::lock_guard lock(m_mutex);
    if (m_stopping || m_jobs.size() >= m_capacity) return false;
    if (!m_worker.joinable()) {
      try {
        m_worker = std::thread(&CWorkerQueue::Run, this);
      } catch (const std::system_error&) {
        return false;
      }
    }
    m_jobs.push_back(std::move(job));
  }
  m_changed.notify_one();
  return true;
}

void CWorkerQueue::Stop() {
  std::thread worker;
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
    // The handle is moved out under the lock, so a second Stop finds nothing to join. The join
    // waits until the lock is released, because Run needs the mutex to finish.
    worker = std::move(m_worker);
  }
  m_changed.notify_one();
  if (worker.joinable()) worker.join();
}

std::size_t CWorkerQueue::Waiting() const {
  std::lock_guard lock(m_mutex);
  return m_jobs.size();
}

void CWorkerQueue::Run() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_changed.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
    if (m_jobs.empty()) return;  // stopping, and everything taken has run
    Job job = std::move(m_jobs.front());
    m_jobs.pop_front();
    lock.unlock();
    job();
    lock.lock();
  }
}
