#pragma once
// The base of every background thread: a subclass puts its work into Run.
//
// Every thread started here is known to the class until it has ended entirely, so that the
// program can end them all before it ends (StopAllAndJoin): a thread still inside a library
// when the process ends would lose the library's per-thread state with it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

class CThread {
 public:
  CThread() = default;
  virtual ~CThread() = default;

  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;

  // Starts Run on a new thread. Returns 0. A thread that cannot be created never runs
  // (m_bRunning is false again when Start returns).
  int Start();

  // Asks every thread still in Run to end (m_bStop) and waits, at most for the limit, until
  // each has ended entirely, its own per-thread state released. True when none is left. The
  // program calls it once, after it stopped the threads it owns and before it ends.
  static bool StopAllAndJoin(std::chrono::milliseconds limit);

  // Asks Run to end (Stop) and blocks until it has returned. Only for threads created with
  // m_bAutoDelete false; the owner may delete the object afterwards. Returns at once when the
  // thread is not running.
  void StopAndWait();
  // Blocks until Run has returned, at most for the timeout, without asking it to end. True
  // when it is not running (also when it never ran); only for threads created with
  // m_bAutoDelete false.
  bool WaitForEnd(std::chrono::milliseconds limit);

  // Deletes the object when Run returns.
  std::atomic<bool> m_bAutoDelete{false};
  // True from Start until Run has returned.
  std::atomic<bool> m_bRunning{false};
  // Set by the owner to ask Run to end; every Run loop tests it.
  std::atomic<bool> m_bStop{false};

 protected:
  virtual void Run() = 0;
  // Sets m_bStop. A Run that waits on something else wakes itself up here too.
  virtual void Stop() { m_bStop = true; }

 private:
  static unsigned ThreadProc(CThread* thread);

  std::mutex m_finishedMutex;
  std::condition_variable m_finished;
};
