#pragma once
// What a sign-in leaves to the rest of the process: the receive thread of the connection and
// the locks of the signed-in accounts (held until the process ends). The login window fills them;
// the main window takes them over. UI thread only, apart from the thread object itself.

#include <QString>

#include <memory>
#include <vector>

class CRecvThread;
class NamedMutex;

class LoginSession {
 public:
  // The receive thread (UDP or TCP), or null before the first sign-in.
  static CRecvThread* ReceiveThread();
  // Stops and deletes the previous thread and keeps this one.
  static void SetReceiveThread(std::unique_ptr<CRecvThread> thread);
  // Stops and deletes the thread (program end, tests).
  static void StopReceiveThread();

  // Keeps a lock until the process ends (or ReleaseLocks).
  static void KeepLock(std::unique_ptr<NamedMutex> lock);
  static void ReleaseLocks();

  // The lock name that marks an account as signed in by a process.
  static QString SignedInLockName(const QString& account);
  // The lock name that the message-import program holds for an account.
  static QString ImportLockName(const QString& account);
};
