/*
 * Holds one process-wide folder key behind a mutex and picks the pass phrase for a path by
 * comparing its parent directory with that folder. SetFolderKey replaces the whole record, and the
 * lookups fall back to the setting when FolderPassPhrase returns nothing.
 */
#include "DatabaseKeys.h"

#include <QDir>

#include <mutex>

#include "DefaultPassPhrase.h"
#include "SqliteSettings.h"

namespace {

struct FolderKey {
  QString folder;
  QString backupFolder;
  QByteArray passPhrase;
};

std::mutex& KeyMutex() {
  static std::mutex mutex;
  return mutex;
}

FolderKey& Folder() {
  static FolderKey key;
  return key;
}

// The folder's key when path is one of its databases; empty otherwise.
QByteArray FolderPassPhrase(const QString& path) {
  if (!path.endsWith(QLatin1String(".db"))) return {};
  const qsizetype slash = path.lastIndexOf(u'/');
  if (slash <= 0) return {};
  // The comparison is textual: with folder /a/b, /a/b/x.db matches and /a/b/c/x.db does not.
  const QStringView parent = QStringView(path).left(slash);
  std::lock_guard lock(KeyMutex());
  const FolderKey& key = Folder();
  if (key.passPhrase.isEmpty()) return {};
  return parent == key.folder || parent == key.backupFolder ? key.passPhrase : QByteArray();
}

}  // namespace

void DatabaseKeys::SetFolderKey(const QString& folder, const QByteArray& passPhrase) {
  FolderKey key;
  if (!passPhrase.isEmpty()) {
    // Cleaning drops a trailing slash, which the parent cut from a path never has; with it no file
    // would match.
    key.folder = QDir::cleanPath(folder);
    key.backupFolder = key.folder + QStringLiteral("/dbbackup");
    key.passPhrase = passPhrase;
  }
  std::lock_guard lock(KeyMutex());
  // An empty pass phrase arrives here as an empty record, which clears the previous folder too.
  Folder() = key;
}

QByteArray DatabaseKeys::PassPhraseFor(const QString& path) {
  QByteArray folderKey = FolderPassPhrase(path);
  return folderKey.isEmpty() ? SqliteSettings::PassPhrase() : folderKey;
}

std::vector<QByteArray> DatabaseKeys::OlderPassPhrasesFor(const QString& path) {
  const QByteArray current = PassPhraseFor(path);
  std::vector<QByteArray> older;
  for (const QByteArray& phrase : {SqliteSettings::PassPhrase(), DefaultPassPhrase()}) {
    // With at most two candidates, comparing with the last is enough: if the setting equals the
    // default, it is listed once.
    if (phrase != current && (older.empty() || older.back() != phrase)) older.push_back(phrase);
  }
  return older;
}

QByteArray DatabaseKeys::DefaultPassPhrase() {
  return QByteArray(kDefaultDatabasePassPhrase.data(),
                    static_cast<qsizetype>(kDefaultDatabasePassPhrase.size()));
}
