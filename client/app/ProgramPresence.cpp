/*
 * Publishes that this process has windows by holding a lock named after its process id. Others are
 * found by listing the lock files, but a file name only suggests a process: the held lock decides.
 * LockName gives each step the same name.
 */
#include "ProgramPresence.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "NamedMutex.h"

namespace {

const QString kPrefix = QStringLiteral("program-windows-");
const QString kSuffix = QStringLiteral(".lock");

QString LockName(qint64 pid) {
  return kPrefix + QString::number(pid);
}

}  // namespace

ProgramPresence::ProgramPresence()
    : m_lock(NamedMutex::TryAcquire(LockName(QCoreApplication::applicationPid()))) {}

ProgramPresence::~ProgramPresence() {
  Release();
}

void ProgramPresence::Release() {
  // The destructor calls this again after an explicit Release; the empty lock makes that second
  // call do nothing.
  if (!m_lock) return;
  m_lock.reset();
  const QString folder = NamedMutex::RuntimeFolder();
  if (!folder.isEmpty())
    QFile::remove(folder + u'/' + LockName(QCoreApplication::applicationPid()) + kSuffix);
}

bool ProgramPresence::OthersPresent() {
  const QString folder = NamedMutex::RuntimeFolder();
  if (folder.isEmpty()) return false;
  const qint64 own = QCoreApplication::applicationPid();
  bool present = false;
  const QStringList files =
      QDir(folder).entryList({kPrefix + u'*' + kSuffix}, QDir::Files | QDir::Hidden);
  for (const QString& file : files) {
    bool numeric = false;
    // For "program-windows-412.lock" this takes 24 - 16 - 5 = 3 characters from position 16, which
    // gives 412.
    const qint64 pid = file.mid(kPrefix.size(), file.size() - kPrefix.size() - kSuffix.size())
                           .toLongLong(&numeric);
    if (!numeric || pid == own) continue;
    if (NamedMutex::IsHeld(LockName(pid))) {
      present = true;
    } else {
      QFile::remove(folder + u'/' + file);
    }
  }
  return present;
}
