#pragma once
// The threads of one session: each started under one lock that Close takes too, so that once
// the session is closing no thread starts, and every thread started is joined before the
// session's members go. Threads start other threads; JoinAll joins them in the order they
// were started, each after the ones that may start it.

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class SessionThreads {
 public:
  ~SessionThreads() { JoinAll(); }
  // False when the session is closing (the thread is not started).
  bool Start(std::function<void()> run) {
    std::lock_guard lock(m_lock);
    if (m_closing) return false;
    m_threads.emplace_back(std::move(run));
    return true;
  }
  // No thread starts any more; joins every thread started. Not from one of them.
  void JoinAll() {
    for (std::size_t i = 0;; ++i) {
      std::thread next;
      {
        std::lock_guard lock(m_lock);
        m_closing = true;
        if (i >= m_threads.size()) break;
        next = std::move(m_threads[i]);
      }
      if (next.joinable()) next.join();
    }
  }

 private:
  std::mutex m_lock;
  bool m_closing = false;
  std::vector<std::thread> m_threads;
};
