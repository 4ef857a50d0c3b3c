/*
 * Keeps one private temporary folder for the process and hands paths and links to the desktop. The
 * folder's path is a function-local static, and both functions that use it hold the same mutex
 * throughout, so creating and deleting cannot overlap. Each use checks the folder on disk again
 * instead of relying on the stored path. Files go out as file URLs through ShellOpener; web links
 * must first pass IsWebUrl.
 */
#include "ShellHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "ShellOpener.h"

namespace {

std::mutex& TempMutex() {
  static std::mutex mutex;
  return mutex;
}

QString& TempFolderValue() {
  static QString folder;
  return folder;
}

// A real folder (not a link) of this user that nobody else may enter.
bool IsPrivateFolder(const QString& folder) {
  // lstat examines a symbolic link itself, so a link put in the folder's place fails S_ISDIR. The
  // mask 077 covers the group and other bits: mode 0700 passes, 0750 leaves 050 and fails.
  struct stat info {};
  if (lstat(QFile::encodeName(folder).constData(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

QString MakePrivateFolder() {
  // mkdtemp overwrites the X's in place, so the pattern must be a writable buffer; afterwards it
  // holds the real name.
  QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/.pelquardo-XXXXXX"));
  if (!mkdtemp(pattern.data())) return QString();
  return QFile::decodeName(pattern);
}

// The folder part of a path: the text before its last '/', "/" for a file in the root.
QString FolderOf(const QString& path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  if (slash == 0) return QStringLiteral("/");
  return path.left(slash);
}

}  // namespace

QString GetTempFolder() {
  std::lock_guard lock(TempMutex());
  QString& folder = TempFolderValue();
  if (folder.isEmpty() || !IsPrivateFolder(folder)) folder = MakePrivateFolder();
  return folder.isEmpty() ? QString() : folder + u'/';
}

void DeleteTempFolder() {
  std::lock_guard lock(TempMutex());
  QString& folder = TempFolderValue();
  if (folder.isEmpty()) return;
  // A path that has become something else is only forgotten, not deleted.
  if (IsPrivateFolder(folder)) {
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(folder).toStdString()),
                                error);
  }
  folder.clear();
}

void CreateFolderTree(const QString& path) {
  QString folder = path;
  while (folder.size() > 1 && folder.endsWith(u'/'))
    folder.chop(1);
  if (folder.isEmpty() || QFileInfo(folder).isDir()) return;
  // mkdir makes a single level, so parents come first: for "/a/b/c" with only "/a" present, the
  // recursion makes "/a/b" before "/a/b/c". It ends at an existing folder or when no slash is left
  // after the first character.
  const qsizetype slash = folder.lastIndexOf(u'/');
  if (slash > 0) CreateFolderTree(folder.left(slash));
  QDir().mkdir(folder);
}

void SelectInExplorer(const QString& path) {
  const QFileInfo info(path);
  if (info.exists()) {
    ShellOpener::Current().OpenUrl(QUrl::fromLocalFile(info.absolutePath()));
    return;
  }
  if (path.indexOf(u'/', 1) > 0)
    ShellOpener::Current().OpenUrl(QUrl::fromLocalFile(FolderOf(path)));
}

void OpenWithDialog(const QString& path) {
  if (path.isEmpty()) return;
  if (ShellOpener::Current().OpenUrl(QUrl::fromLocalFile(path))) return;
  ShellOpener::Current().OpenUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

bool IsWebUrl(const QString& link) {
  const QUrl url(link.trimmed(), QUrl::StrictMode);
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme != u"http" && scheme != u"https" && scheme != u"mailto") return false;
  return scheme == u"mailto" || !url.host().isEmpty();
}

bool OpenWebUrl(const QString& link) {
  if (!IsWebUrl(link)) return false;
  return ShellOpener::Current().OpenUrl(QUrl(link.trimmed(), QUrl::StrictMode));
}
