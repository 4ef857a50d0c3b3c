#include "DatabaseBackup.h"

#include <sqlcipher/sqlite3.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <map>
#include <mutex>
#include <string_view>

#include "AppPaths.h"
#include "BackupWorker.h"
#include "CipherKeys.h"
#include "DatabaseKeys.h"
#include "Log.h"
#include "Sqlite.h"

namespace {

constexpr std::int64_t kCheckInterval = 86400;
constexpr std::int64_t kFirstCheckDelay = 360;
// Checks waiting at most; a due check beyond them is dropped (logged) until the next day.
constexpr std::size_t kQueueLimit = 16;
// Pages copied per backup step; the stop flag is read between steps.
constexpr int kPagesPerStep = 256;
// Copies started again by writes of other connections before the rest goes in one pass.
constexpr int kRestartsBeforeOnePass = 3;

std::mutex& ScheduleMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<QString, std::int64_t>& Schedule() {
  static std::map<QString, std::int64_t> schedule;
  return schedule;
}

std::function<std::int64_t()>& Clock() {
  static std::function<std::int64_t()> clock;
  return clock;
}

BackupHooks& Hooks() {
  static BackupHooks hooks;
  return hooks;
}

BackupHooks CurrentHooks() {
  std::lock_guard lock(ScheduleMutex());
  return Hooks();
}

CBackupWorker& Worker() {
  static CBackupWorker worker(kQueueLimit);
  return worker;
}

std::int64_t Now() {
  std::lock_guard lock(ScheduleMutex());
  return Clock() ? Clock()() : QDateTime::currentSecsSinceEpoch();
}

// Records the check time and tells whether the check is due now.
bool TakeDueCheck(const QString& path, std::int64_t now) {
  std::lock_guard lock(ScheduleMutex());
  const auto found = Schedule().find(path);
  if (found == Schedule().end()) {
    Schedule().emplace(path, now - (kCheckInterval - kFirstCheckDelay));
    return false;
  }
  if (now < found->second + kCheckInterval) return false;
  found->second = now;
  return true;
}

// PRAGMA quick_check on a connection; a stop interrupts it.
bool IsHealthy(sqlite3* db, const std::atomic<bool>& stop) {
  sqlite3_progress_handler(
      db, 1000,
      [](void* flag) { return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0; },
      const_cast<std::atomic<bool>*>(&stop));
  sqlite3_stmt* check = nullptr;
  bool healthy = sqlite3_prepare_v2(db, "PRAGMA quick_check;", -1, &check, nullptr) == SQLITE_OK &&
                 sqlite3_step(check) == SQLITE_ROW;
  if (healthy) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    healthy = text && std::string_view(text) == "ok";
  }
  sqlite3_finalize(check);
  sqlite3_progress_handler(db, 0, nullptr, nullptr);
  return healthy && !stop;
}

bool IsUnderUserFolders(const QString& path) {
  const QString root = CanonicalDatabasePath(AppPaths::DataPath(QStringLiteral("kivuser")));
  return CanonicalDatabasePath(path).startsWith(root + QLatin1Char('/'));
}

// Copies the pages of the source into dest in short steps. Each step holds the source's read
// lock only while it runs, so other connections write between steps (waiting at most for one
// step); a write by another connection makes the engine start the copy again, and after a few
// such restarts the rest is copied in one pass.
BackupOutcome CopyPages(sqlite3* source, sqlite3* dest, const std::atomic<bool>& stop,
                        const BackupHooks& hooks) {
  sqlite3_backup* backup = sqlite3_backup_init(dest, "main", source, "main");
  if (!backup) return BackupOutcome::CopyFailed;
  BackupOutcome outcome = BackupOutcome::CopyFailed;
  int restarts = 0;
  int remaining = -1;
  while (true) {
    const int rc =
        sqlite3_backup_step(backup, restarts > kRestartsBeforeOnePass ? -1 : kPagesPerStep);
    if (rc == SQLITE_DONE) {
      outcome = BackupOutcome::Copied;
      break;
    }
    if (rc != SQLITE_OK) break;  // busy beyond the connection's wait, or no space: next day
    if (remaining >= 0 && sqlite3_backup_remaining(backup) > remaining) ++restarts;
    remaining = sqlite3_backup_remaining(backup);
    if (hooks.afterCopyStep) hooks.afterCopyStep(stop);
    if (stop) {
      outcome = BackupOutcome::Interrupted;
      break;
    }
  }
  if (sqlite3_backup_finish(backup) != SQLITE_OK && outcome == BackupOutcome::Copied)
    outcome = BackupOutcome::CopyFailed;
  return outcome;
}

// Copies the database into a temporary file beside the copy, keyed like the source, checks
// the temporary file and renames it over the copy only when it passed: a damaged file, a
// failed or an interrupted copy leave the previous copy as it was.
BackupOutcome CopyAndCheck(sqlite3* source, const QString& sourcePath, const QString& copyPath,
                           const std::atomic<bool>& stop, const BackupHooks& hooks) {
  const QString temporary = copyPath + QStringLiteral(".tmp");
  QFile::remove(temporary);
  sqlite3* dest = nullptr;
  BackupOutcome outcome = BackupOutcome::CopyFailed;
  CreateOwnerOnlyDatabaseFile(temporary);
  if (sqlite3_open16(temporary.utf16(), &dest) == SQLITE_OK &&
      KeyLikeDatabase(dest, sourcePath, DatabaseKeys::PassPhraseFor(sourcePath)) == SQLITE_OK)
    outcome = CopyPages(source, dest, stop, hooks);
  // The copy is a file of its own: no journal mode of the source's that needs companions.
  if (outcome == BackupOutcome::Copied &&
      sqlite3_exec(dest, "PRAGMA journal_mode = DELETE;", nullptr, nullptr, nullptr) != SQLITE_OK)
    outcome = BackupOutcome::CopyFailed;
  if (outcome == BackupOutcome::Copied && !IsHealthy(dest, stop))
    outcome = stop ? BackupOutcome::Interrupted : BackupOutcome::Unhealthy;
  if (sqlite3_close_v2(dest) != SQLITE_OK && outcome == BackupOutcome::Copied)
    outcome = BackupOutcome::CopyFailed;
  if (outcome == BackupOutcome::Copied && std::rename(QFile::encodeName(temporary).constData(),
                                                      QFile::encodeName(copyPath).constData()) != 0)
    outcome = BackupOutcome::CopyFailed;
  if (outcome != BackupOutcome::Copied) {
    QFile::remove(temporary);
    QFile::remove(temporary + QStringLiteral("-journal"));
  }
  return outcome;
}

void RunCheck(const QString& path, const std::atomic<bool>& stop) {
  const BackupHooks hooks = CurrentHooks();
  if (hooks.beforeCheck) hooks.beforeCheck(path);
  const BackupOutcome outcome = CheckAndCopyDatabase(path, stop);
  if (outcome == BackupOutcome::CopyFailed)
    LogError(__FILE__, __LINE__, u"database backup failed: %s\r\n", path);
  if (hooks.afterCheck) hooks.afterCheck(path, outcome);
}

}  // namespace

void SetBackupClock(std::function<std::int64_t()> clock) {
  std::lock_guard lock(ScheduleMutex());
  Clock() = std::move(clock);
}

void SetBackupHooks(BackupHooks hooks) {
  std::lock_guard lock(ScheduleMutex());
  Hooks() = std::move(hooks);
}

void ResetBackupSchedule() {
  StopDatabaseBackups();
  std::lock_guard lock(ScheduleMutex());
  Schedule().clear();
  Hooks() = {};
}

void WaitForDatabaseBackups() {
  Worker().WaitIdle();
}

void StopDatabaseBackups() {
  Worker().Stop();
}

bool BackupDatabaseIfDue(const QString& path) {
  if (path.isEmpty() || !TakeDueCheck(path, Now())) return false;
  if (Worker().Post(path, [path](const std::atomic<bool>& stop) { RunCheck(path, stop); }))
    return true;
  LogError(__FILE__, __LINE__, u"database backup not queued: %s\r\n", path);
  return false;
}

BackupOutcome CheckAndCopyDatabase(const QString& path, const std::atomic<bool>& stop) {
  // A connection of its own: the shared handle and its lock stay free for the other threads.
  CSqlite db;
  if (db.OpenOwnConnection(path) != 0) return BackupOutcome::NotOpened;
  if (!IsUnderUserFolders(path)) {
    // Nothing to copy: the file itself is checked.
    if (IsHealthy(db.Handle(), stop)) return BackupOutcome::Checked;
    return stop ? BackupOutcome::Interrupted : BackupOutcome::Unhealthy;
  }
  // The copy is checked, not the live file: the check then reads no page of the live file
  // and holds no lock on it.
  const QFileInfo info(path);
  const QString folder = info.absolutePath() + QStringLiteral("/dbbackup");
  if (!AppPaths::MakePrivateFolder(folder)) return BackupOutcome::CopyFailed;
  const BackupOutcome outcome = CopyAndCheck(
      db.Handle(), path, folder + QLatin1Char('/') + info.fileName(), stop, CurrentHooks());
  // A copy that failed on a page of the file that cannot be read is the file's fault.
  if (outcome == BackupOutcome::CopyFailed && !IsHealthy(db.Handle(), stop))
    return stop ? BackupOutcome::Interrupted : BackupOutcome::Unhealthy;
  return outcome;
}
