#include "DatabaseCopy.h"

#include <sqlcipher/sqlite3.h>

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CipherKeys.h"
#include "Sqlite.h"

namespace {

QString EngineText(sqlite3* db) {
  return db ? QString::fromUtf16(static_cast<const char16_t*>(sqlite3_errmsg16(db))) : QString();
}

// The whole copy in one backup step: the source is a connection of our own on a small file.
bool CopyPages(sqlite3* source, sqlite3* dest, QString* error) {
  sqlite3_backup* backup = sqlite3_backup_init(dest, "main", source, "main");
  if (!backup) {
    *error = EngineText(dest);
    return false;
  }
  const int step = sqlite3_backup_step(backup, -1);
  const int finish = sqlite3_backup_finish(backup);
  if (step != SQLITE_DONE || finish != SQLITE_OK) {
    *error = EngineText(dest);
    return false;
  }
  return sqlite3_exec(dest, "PRAGMA journal_mode = DELETE;", nullptr, nullptr, nullptr) ==
         SQLITE_OK;
}

}  // namespace

bool CopyDatabaseFile(const QString& source, const QString& target, QString* error) {
  QString ignored;
  if (!error) error = &ignored;
  CSqlite from;
  if (from.OpenReadOnly(source) != 0) {
    *error = QStringLiteral("cannot read %1").arg(source);
    return false;
  }
  // Created here, owner-only and exclusively: an existing file or link is never followed.
  const QByteArray targetName = QFile::encodeName(target);
  const int fd =
      ::open(targetName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) {
    *error = QStringLiteral("cannot create %1").arg(target);
    return false;
  }
  ::close(fd);
  sqlite3* dest = nullptr;
  bool copied = sqlite3_open16(target.utf16(), &dest) == SQLITE_OK;
  if (copied && from.ReadOnlyPassPhrase())
    copied = KeyLikeDatabase(dest, source, *from.ReadOnlyPassPhrase()) == SQLITE_OK;
  if (copied) copied = CopyPages(from.Handle(), dest, error);
  if (dest && sqlite3_close_v2(dest) != SQLITE_OK) copied = false;
  from.Close();
  if (copied) {
    // The ordinary open brings the key to the setting's (a plaintext or default-keyed source).
    CSqlite check;
    copied = check.OpenOwnConnection(target) == 0;
    if (!copied) *error = QStringLiteral("cannot open %1").arg(target);
  }
  if (!copied) {
    QFile::remove(target);
    QFile::remove(target + QStringLiteral("-journal"));
  }
  return copied;
}
