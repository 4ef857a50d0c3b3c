/*
 * Makes blocking calls out of QtKeychain's asynchronous jobs. Each call makes a job for its entry,
 * passes it to Run and reads the job's error only once Run reports that it finished. A job that
 * outlives the wait is left to delete itself, since it may still be working.
 */
#include "DesktopKeyring.h"

#include <qt6keychain/keychain.h>
#include <QEventLoop>
#include <QTimer>

#include <memory>
#include <utility>

#include "Log.h"

namespace {

// The job deletes itself later when it outlives the wait; otherwise the caller does.
struct JobRelease {
  void operator()(QKeychain::Job* job) const {
    if (job->autoDelete()) return;
    job->deleteLater();
  }
};

template <typename JobType>
std::unique_ptr<JobType, JobRelease> MakeJob(const QString& service, const QString& account) {
  std::unique_ptr<JobType, JobRelease> job(new JobType(service));
  // QtKeychain jobs delete themselves after finishing by default; this one must stay until its
  // error and text have been read.
  job->setAutoDelete(false);
  job->setInsecureFallback(false);
  job->setKey(account);
  return job;
}

void LogJobError(const char* what, const QKeychain::Job& job) {
  LogError(__FILE__, __LINE__, u"keyring %s: %d %s\r\n", QString::fromLatin1(what),
           static_cast<int>(job.error()), job.errorString());
}

}  // namespace

DesktopKeyring::DesktopKeyring(QString service, std::chrono::milliseconds wait)
    : m_service(std::move(service)), m_wait(wait) {}

bool DesktopKeyring::Run(QKeychain::Job& job) const {
  QEventLoop loop;
  bool finished = false;
  // The loop is the context of this connection and of the timer, so an answer after the wait
  // cannot reach the captured locals, which are gone by then.
  QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
    finished = true;
    loop.quit();
  });
  QTimer::singleShot(m_wait, &loop, &QEventLoop::quit);
  job.start();
  // A job that finishes inside start() has quit a loop that was not running yet, and exec would
  // then wait out the full time. User input is held back meanwhile.
  if (!finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
  if (!finished) {
    LogError(__FILE__, __LINE__, u"keyring: no answer within %d ms\r\n",
             static_cast<int>(m_wait.count()));
    job.setAutoDelete(true);
  }
  return finished;
}

bool DesktopKeyring::Store(const QString& account, const QString& secret) {
  auto job = MakeJob<QKeychain::WritePasswordJob>(m_service, account);
  job->setTextData(secret);
  if (!Run(*job)) return false;
  if (job->error() == QKeychain::NoError) return true;
  LogJobError("store", *job);
  return false;
}

PasswordKeyring::Lookup DesktopKeyring::Find(const QString& account) {
  auto job = MakeJob<QKeychain::ReadPasswordJob>(m_service, account);
  if (!Run(*job)) return {};
  if (job->error() == QKeychain::NoError) return {job->textData(), true};
  // A missing entry is an answer without a value, which callers can tell from the failures that
  // return an empty Lookup.
  if (job->error() == QKeychain::EntryNotFound) return {std::nullopt, true};
  LogJobError("load", *job);
  return {};
}

bool DesktopKeyring::Remove(const QString& account) {
  auto job = MakeJob<QKeychain::DeletePasswordJob>(m_service, account);
  if (!Run(*job)) return false;
  // An entry that is not there counts as removed.
  if (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound) return true;
  LogJobError("remove", *job);
  return false;
}
