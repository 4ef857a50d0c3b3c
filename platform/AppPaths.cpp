/*
 * Resolves the program folder and the data folder, and builds the program's file paths below them.
 * Each root is worked out on first use and kept in a global guarded by one mutex, unless a setter
 * has filled it; setting an empty path clears it, so the default is worked out again. The path
 * functions join a cleaned relative path to a root, taking the mutex through the folder getters.
 * It is not recursive, so code holding it must not call them.
 */
#include "AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <cerrno>
#include <cstring>
#include <mutex>

#include <sys/stat.h>

namespace {

std::mutex g_mutex;
QString g_programFolder;  // empty until first use or set
QString g_dataFolder;

// The first path components that name what the program ships.
const QStringList& ShippedRoots() {
  static const QStringList roots{QStringLiteral("skin"),   QStringLiteral("kivtpl"),
                                 QStringLiteral("sound"),  QStringLiteral("language"),
                                 QStringLiteral("OEMSet"), QStringLiteral("version.txt")};
  return roots;
}

QString Normalized(const QString& relative) {
  QString path = relative;
  path.replace(u'\\', u'/');
  return path;
}

// An empty relative path gives the folder itself, without a trailing separator.
QString Joined(const QString& folder, const QString& relative) {
  const QString path = Normalized(relative);
  return path.isEmpty() ? folder : QDir::cleanPath(folder + u'/' + path);
}

QString Absolute(const QString& folder) {
  return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

QString DefaultProgramFolder() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  // applicationDirPath needs the application object; before it exists, the link to the running
  // executable gives the folder.
  return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

QString DefaultDataFolder() {
  const QString home = qEnvironmentVariable("PELQUARDO_HOME");
  if (!home.isEmpty()) return Absolute(home);
  // A relative XDG_DATA_HOME is invalid and ignored.
  const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
  if (QDir::isAbsolutePath(xdg)) return QDir::cleanPath(xdg + QStringLiteral("/Pelquardo"));
  return QDir::homePath() + QStringLiteral("/.local/share/Pelquardo");
}

// Creates the folder (parents as needed) so that only its owner can enter it.
void CreatePrivateFolder(const QString& folder) {
  // A folder that already exists keeps its mode.
  if (QFileInfo(folder).isDir()) return;
  const QByteArray name = QFile::encodeName(folder);
  if (!QDir().mkpath(QFileInfo(folder).absolutePath()) || ::mkdir(name.constData(), 0700) != 0) {
    if (errno != EEXIST) {
      qWarning("AppPaths: cannot create %s: %s", name.constData(), std::strerror(errno));
    }
    return;
  }
  ::chmod(name.constData(), 0700);
}

// Each missing folder of path, from the outermost, with mode 0700 (the umask can only take
// bits away); false when one cannot be made or is no folder.
bool MakeOwnerOnlyPath(const QString& path) {
  const QString clean = QDir::cleanPath(path);
  if (QFileInfo(clean).isDir()) return true;
  const QString parent = QFileInfo(clean).absolutePath();
  // The recursion ends at the first existing folder or at the root, which is its own parent.
  if (parent != clean && !MakeOwnerOnlyPath(parent)) return false;
  // EEXIST is no failure here: another thread or process may have made the folder since the check.
  // The name may also belong to a file, hence the last test.
  if (::mkdir(QFile::encodeName(clean).constData(), 0700) != 0 && errno != EEXIST) return false;
  return QFileInfo(clean).isDir();
}

}  // namespace

QString AppPaths::ProgramFolder() {
  std::lock_guard lock(g_mutex);
  if (g_programFolder.isEmpty()) g_programFolder = DefaultProgramFolder();
  return g_programFolder;
}

QString AppPaths::DataFolder() {
  std::lock_guard lock(g_mutex);
  // Only the default folder is created here; one given to SetDataFolder is returned as it stands.
  if (g_dataFolder.isEmpty()) {
    g_dataFolder = DefaultDataFolder();
    CreatePrivateFolder(g_dataFolder);
  }
  return g_dataFolder;
}

QString AppPaths::DataFolderPath() {
  std::lock_guard lock(g_mutex);
  // The default is not stored: a filled g_dataFolder would make DataFolder() skip creating the
  // folder.
  return g_dataFolder.isEmpty() ? DefaultDataFolder() : g_dataFolder;
}

void AppPaths::SetProgramFolder(const QString& folder) {
  std::lock_guard lock(g_mutex);
  g_programFolder = folder.isEmpty() ? QString() : Absolute(folder);
}

void AppPaths::SetDataFolder(const QString& folder) {
  std::lock_guard lock(g_mutex);
  g_dataFolder = folder.isEmpty() ? QString() : Absolute(folder);
}

QString AppPaths::ProgramPath(const QString& relative) {
  return Joined(ProgramFolder(), relative);
}

QString AppPaths::DataPath(const QString& relative) {
  return Joined(DataFolder(), relative);
}

QString AppPaths::MapPath(const QString& relative) {
  const QString path = Normalized(relative);
  // Empty sections are skipped, so a leading separator does not matter: "\Skin\a.png" becomes
  // "/Skin/a.png", its first part "Skin" matches "skin", and it maps to the program folder with
  // its spelling kept.
  const QString first = path.section(u'/', 0, 0, QString::SectionSkipEmpty);
  return ShippedRoots().contains(first, Qt::CaseInsensitive) ? ProgramPath(path) : DataPath(path);
}

QString AppPaths::DataFileWithDefault(const QString& relative) {
  // Both paths are built before locking, since each call takes g_mutex itself. The lock then spans
  // check and copy, so two threads cannot both copy the same default.
  const QString target = DataPath(relative);
  const QString source = ProgramPath(relative);
  std::lock_guard lock(g_mutex);
  if (QFileInfo::exists(target) || !QFileInfo(source).isFile()) return target;
  if (!MakeOwnerOnlyPath(QFileInfo(target).absolutePath()) || !QFile::copy(source, target)) {
    qWarning("AppPaths: cannot copy %s to %s", qUtf8Printable(source), qUtf8Printable(target));
    return target;
  }
  // The copy takes the shipped file's mode: the user's copy is written to, and read by the
  // user alone.
  QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
  return target;
}

bool AppPaths::MakePrivateFolder(const QString& folder) {
  return MakeOwnerOnlyPath(folder);
}

bool AppPaths::IsInDataFolder(const QString& path) {
  const QString data = DataFolder();
  const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  // The added '/' keeps a sibling out: with data folder "/d/Pelquardo", "/d/Pelquardo2/x" does not
  // match.
  return clean == data || clean.startsWith(data + u'/');
}
