#pragma once
// What a sign-in leaves to the rest of the process: the receive thread of the connection, the
// worker threads of the session (the key worker of the sign-in among them) and the locks of the signed-in accounts (held until the process
// ends). The login window fills them; the main window takes them over. UI thread only, apart
// from the thread objects themselves.

#include <QString>

#include <chrono>
#include <cstddef>
#include <memory>
#include <vector>

class CRecvThread;
class CThread;
class NamedMutex;

class LoginSession {
 public:
  // The receive thread (UDP or TCP), or null before the first sign-in.
  static CRecvThread* ReceiveThread();
  // Stops and deletes the previous thread and keeps this one.
  static void SetReceiveThread(std::unique_ptr<CRecvThread> thread);
  // Stops and deletes the thread (program end, tests).
  static void StopReceiveThread();

  // Sends the log-off request when the account is signed in (connection state 2 or 3) and
  // waits up to limit for the connection to send it and end. True when it went out in time.
  static bool LogOff(std::chrono::milliseconds limit);

  // Starts the session's workers once an account is accepted: the clip worker, the picture
  // compression worker and the file transfer's attachment workers (AttachmentWorkerCalls).
  // A second sign-in of the process keeps the workers that run. Returns the number running.
  static std::size_t StartWorkers();
  // Stops every worker and waits for each (program end, tests); the key worker below stops
  // after the key it derives.
  static void StopWorkers();
  // Derives the keys of the databases that an earlier sign-in of the account left, on a worker,
  // one at a time in the order a sign-in opens them, and then those of the template databases
  // (which the sign-in reads to judge the account's files, and whose copies a new account gets),
  // while the service answers: the sign-in's opens find them ready or wait for the one under
  // way instead of deriving it again. A new call ends the previous worker first.
  static void PrepareAccountKeys(const QString& account);
  // True while that worker derives.
  static bool PreparingAccountKeys();
  static std::size_t RunningWorkers();

  // Keeps a lock until the process ends (or ReleaseLocks).
  static void KeepLock(std::unique_ptr<NamedMutex> lock);
  static void ReleaseLocks();

  // The lock name that marks an account as signed in by a process.
  static QString SignedInLockName(const QString& account);
  // The lock name that the message-import program holds for an account.
  static QString ImportLockName(const QString& account);
};
