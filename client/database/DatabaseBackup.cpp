#include "DatabaseBackup.h"

#include <sqlcipher/sqlite3.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <map>
#include <mutex>

#include "AppPaths.h"
#include "CipherKeys.h"
#include "Sqlite.h"
#include "SqliteSettings.h"

namespace {

constexpr std::int64_t kCheckInterval = 86400;
constexpr std::int64_t kFirstCheckDelay = 360;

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

bool IsHealthy(CSqlite& db) {
  if (db.ExecuteQuery(QStringLiteral("PRAGMA quick_check;")) != 0) return false;
  const bool healthy = db.NextRow() == 0 && db.GetTextAt(0) == QStringLiteral("ok");
  db.Finalize();
  return healthy;
}

bool IsUnderUserFolders(const QString& path) {
  const QString root = CanonicalDatabasePath(AppPaths::DataPath(QStringLiteral("kivuser")));
  return CanonicalDatabasePath(path).startsWith(root + QLatin1Char('/'));
}

// Copies the open database page by page into a temporary file beside the copy, keyed like
// the source, and renames it over the copy once complete.
bool CopyDatabase(sqlite3* source, const QString& sourcePath, const QString& copyPath) {
  const QString temporary = copyPath + QStringLiteral(".tmp");
  QFile::remove(temporary);
  sqlite3* dest = nullptr;
  int rc = sqlite3_open16(temporary.utf16(), &dest);
  if (rc == SQLITE_OK) rc = KeyLikeDatabase(dest, sourcePath, SqliteSettings::PassPhrase());
  if (rc == SQLITE_OK) {
    sqlite3_backup* backup = sqlite3_backup_init(dest, "main", source, "main");
    if (backup) {
      rc = sqlite3_backup_step(backup, -1);
      sqlite3_backup_finish(backup);
      if (rc == SQLITE_DONE) rc = SQLITE_OK;
    } else {
      rc = sqlite3_errcode(dest);
    }
  }
  sqlite3_close_v2(dest);
  if (rc != SQLITE_OK) {
    QFile::remove(temporary);
    return false;
  }
  if (std::rename(QFile::encodeName(temporary).constData(),
                  QFile::encodeName(copyPath).constData()) != 0) {
    QFile::remove(temporary);
    return false;
  }
  return true;
}

}  // namespace

void SetBackupClock(std::function<std::int64_t()> clock) {
  std::lock_guard lock(ScheduleMutex());
  Clock() = std::move(clock);
}

void ResetBackupSchedule() {
  std::lock_guard lock(ScheduleMutex());
  Schedule().clear();
}

bool BackupDatabaseIfDue(const QString& path) {
  if (path.isEmpty() || !TakeDueCheck(path, Now())) return false;

  CSqlite db;  // this nested open finds the path not due
  if (db.Open(path) != 0) return false;
  if (!IsHealthy(db)) return false;
  if (IsUnderUserFolders(path)) {
    const QFileInfo info(path);
    const QString folder = info.absolutePath() + QStringLiteral("/dbbackup");
    if (QDir().mkpath(folder))
      CopyDatabase(db.Handle(), path, folder + QLatin1Char('/') + info.fileName());
  }
  db.Close();
  return true;
}
