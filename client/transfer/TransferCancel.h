#pragma once
// The cancel flag of one transfer record. The user-interface thread sets it (the user
// cancelled, the peer refused or cancelled, the peer switched to an offline file); the
// transfer thread tests it in every wait and, while it waits on its socket, is woken at once:
// the thread attaches its socket for as long as it runs. Thread-safe.

#include <atomic>
#include <mutex>

class CSocketEx;

class TransferCancel {
 public:
  // Sets the flag and wakes the attached socket's wait.
  void Cancel();
  // Clears the flag before the same transfer starts again.
  void Clear() { m_set = false; }
  bool IsSet() const { return m_set; }

  // The socket woken by Cancel (null: none). A socket attached when the flag is already set is
  // woken at once.
  void Attach(CSocketEx* socket);

 private:
  std::atomic<bool> m_set{false};
  std::mutex m_mutex;
  CSocketEx* m_socket = nullptr;
};
