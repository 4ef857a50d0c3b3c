#pragma once
// Which client processes of this OS user may still have windows open: each one holds a lock of
// its own ("program-windows-<process id>" in the private runtime folder) from the start of
// its windows until they are gone, and the kernel releases it however the process ends.

#include <memory>

class NamedMutex;

class ProgramPresence {
 public:
  // Takes this process's lock.
  ProgramPresence();
  ~ProgramPresence();
  ProgramPresence(const ProgramPresence&) = delete;
  ProgramPresence& operator=(const ProgramPresence&) = delete;

  // This process's windows are gone: its lock is released and its file removed.
  void Release();
  // Whether another process holds its lock now. Files of processes that ended are removed.
  static bool OthersPresent();

 private:
  std::unique_ptr<NamedMutex> m_lock;
};
