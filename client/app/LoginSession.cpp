/*
 * Keeps what outlives the login window in one process-wide state: the receive thread, the
 * background workers, the named locks and the key derivation thread. The receive thread is
 * replaced only after the old one has stopped, and the workers start as one group and stop as one
 * group. Database keys are derived on their own thread, whose progress callers poll through a
 * flag.
 */
#include "LoginSession.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "AttachmentWorkerCalls.h"
#include "AudioThread.h"
#include "CipherKeys.h"
#include "CompressThread.h"
#include "DatabaseKeys.h"
#include "Log.h"
#include "NamedMutex.h"
#include "RecentStatements.h"
#include "RecvThread.h"
#include "SessionRequests.h"
#include "SignInValues.h"
#include "UserFolders.h"

namespace {
struct State {
  std::unique_ptr<CRecvThread> thread;
  std::vector<std::unique_ptr<CThread>> workers;
  std::vector<std::unique_ptr<NamedMutex>> locks;
  std::jthread keyWorker;
  std::atomic<bool> derivingKeys{false};
};

State& Session() {
  static State state;
  return state;
}
}  // namespace

CRecvThread* LoginSession::ReceiveThread() {
  return Session().thread.get();
}

// Passing null only stops the current thread and clears the received ids.
void LoginSession::SetReceiveThread(std::unique_ptr<CRecvThread> thread) {
  StopReceiveThread();
  // The received ids of an earlier sign-in go before the new thread records any.
  ForgetReceivedSids();
  Session().thread = std::move(thread);
}

void LoginSession::StopReceiveThread() {
  // Waits for the end first, so the object is not destroyed under its running thread.
  if (Session().thread) Session().thread->StopAndWait();
  Session().thread.reset();
}

// Returns true only when the process thread ended within the limit. Without a process thread the
// request is still made, but the result is false.
bool LoginSession::LogOff(std::chrono::milliseconds limit) {
  const std::int32_t state = ConnectionState;
  if (state != 2 && state != 3) return false;
  CRecvThread* thread = ReceiveThread();
  CProcessThread* process = thread ? thread->ProcessThread() : nullptr;
  Logout();
  // The process thread ends the connection once the request is on its way.
  if (process && process->WaitForEnd(limit)) return true;
  LogError(__FILE__, __LINE__, u"log-off not sent within %d ms\r\n", int(limit.count()));
  return false;
}

// Does nothing but count while the list is filled, so a worker that has ended is not restarted
// until StopWorkers() empties the list.
std::size_t LoginSession::StartWorkers() {
  std::vector<std::unique_ptr<CThread>>& workers = Session().workers;
  if (workers.empty()) {
    workers.push_back(std::make_unique<CAudioThread>());
    workers.push_back(std::make_unique<CCompressThread>());
    for (std::unique_ptr<CThread>& worker : AttachmentWorkerCalls::Current().MakeWorkers())
      if (worker) workers.push_back(std::move(worker));
    for (const std::unique_ptr<CThread>& worker : workers)
      worker->Start();
  }
  return RunningWorkers();
}

void LoginSession::StopWorkers() {
  for (const std::unique_ptr<CThread>& worker : Session().workers)
    worker->StopAndWait();
  Session().workers.clear();
  Session().keyWorker = {};  // asked to stop, then joined
}

void LoginSession::PrepareAccountKeys(const QString& account) {
  State& state = Session();
  // Joins the earlier derivation before the flag is set; otherwise its last step would clear the
  // flag of the new one.
  state.keyWorker = {};
  state.derivingKeys = true;
  std::vector<std::pair<QString, QByteArray>> keys;
  for (const QString& file :
       UserFolders::DatabaseFiles(account) + UserFolders::TemplateDatabases())
    keys.emplace_back(file, DatabaseKeys::PassPhraseFor(file));
  state.keyWorker =
      std::jthread([&done = state.derivingKeys, keys = std::move(keys)](std::stop_token stop) {
        for (const auto& [file, passPhrase] : keys) {
          // A stop takes effect between files, so joining can last as long as one key.
          if (stop.stop_requested()) break;
          PrepareDatabaseKey(file, passPhrase);
        }
        done = false;
      });
}

bool LoginSession::PreparingAccountKeys() {
  return Session().derivingKeys;
}

std::size_t LoginSession::RunningWorkers() {
  const std::vector<std::unique_ptr<CThread>>& workers = Session().workers;
  return std::size_t(std::count_if(workers.begin(), workers.end(),
                                   [](const auto& worker) { return worker->m_bRunning.load(); }));
}

void LoginSession::KeepLock(std::unique_ptr<NamedMutex> lock) {
  // A null lock is dropped, so the list holds only real ones.
  if (lock) Session().locks.push_back(std::move(lock));
}

void LoginSession::ReleaseLocks() {
  Session().locks.clear();
}

// Account 1001 gives "1001Kiv program.MUTEX", distinct from its import lock.
QString LoginSession::SignedInLockName(const QString& account) {
  return account + QStringLiteral("Kiv program.MUTEX");
}

QString LoginSession::ImportLockName(const QString& account) {
  return account + QStringLiteral("Tashmire program.MUTEX");
}
