#include "Thread.h"

#include <system_error>
#include <thread>

int CThread::Start() {
  // Running from here on, so an owner that stops the thread right after Start waits for it
  // instead of deleting the object under a thread that has not begun yet.
  m_bRunning = true;
  try {
    std::thread(&CThread::ThreadProc, this).detach();
  } catch (const std::system_error&) {
    m_bRunning = false;
  }
  return 0;
}

void CThread::StopAndWait() {
  Stop();
  std::unique_lock lock(m_finishedMutex);
  m_finished.wait(lock, [this] { return !m_bRunning; });
}

bool CThread::WaitForEnd(std::chrono::milliseconds timeout) {
  std::unique_lock lock(m_finishedMutex);
  return m_finished.wait_for(lock, timeout, [this] { return !m_bRunning; });
}

unsigned CThread::ThreadProc(CThread* thread) {
  if (!thread) return 0;
  thread->m_bRunning = true;
  thread->Run();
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
