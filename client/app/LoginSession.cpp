#include "LoginSession.h"

#include "NamedMutex.h"
#include "RecvThread.h"

namespace {
struct State {
  std::unique_ptr<CRecvThread> thread;
  std::vector<std::unique_ptr<NamedMutex>> locks;
};

State& Session() {
  static State state;
  return state;
}
}  // namespace

CRecvThread* LoginSession::ReceiveThread() {
  return Session().thread.get();
}

void LoginSession::SetReceiveThread(std::unique_ptr<CRecvThread> thread) {
  StopReceiveThread();
  Session().thread = std::move(thread);
}

void LoginSession::StopReceiveThread() {
  if (Session().thread) Session().thread->StopAndWait();
  Session().thread.reset();
}

void LoginSession::KeepLock(std::unique_ptr<NamedMutex> lock) {
  if (lock) Session().locks.push_back(std::move(lock));
}

void LoginSession::ReleaseLocks() {
  Session().locks.clear();
}

QString LoginSession::SignedInLockName(const QString& account) {
  return account + QStringLiteral("Kiv program.MUTEX");
}

QString LoginSession::ImportLockName(const QString& account) {
  return account + QStringLiteral("Tashmire program.MUTEX");
}
