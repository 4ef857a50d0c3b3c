#include "UserFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <mutex>

#include "AppPaths.h"
#include "DatabaseFileCheck.h"
#include "EmoticonFile.h"
#include "Log.h"
#include "SessionPaths.h"
#include "Sqlite.h"
#include "Validation.h"

namespace {

struct RecordedPaths {
  QString userFolder, rulesFolder, mainDb, userDb, feedDb, msgboxDb;
  QStringList setAside;
};

std::mutex& PathsMutex() {
  static std::mutex mutex;
  return mutex;
}

RecordedPaths& Paths() {
  static RecordedPaths paths;
  return paths;
}

QString Recorded(QString RecordedPaths::*field) {
  std::lock_guard lock(PathsMutex());
  return Paths().*field;
}

enum class Origin { Template, CopyOrTemplate, MoveOrTemplate };

struct UserFile {
  const char* name;          // in the user folder
  const char* templateName;  // in <program folder>/kivtpl
  Origin origin;
};

// In the order they are handled. emoticon.ini is handled apart (its template can replace it).
const UserFile kUserFiles[] = {
    {"setup.ini", "setup.ini", Origin::CopyOrTemplate},
    {"kiv_new.db", "kiv_new.db", Origin::Template},
    {"msg.db", "msg.db", Origin::MoveOrTemplate},
    {"msgbox.db", "msgbox.db", Origin::Template},
    {"emoticon.ini", "emoticon.ini", Origin::CopyOrTemplate},
    {"bookmarks.db", "bookmarks.db", Origin::MoveOrTemplate},
    {"customemos/emoticon.ini", "cusemoticon.ini", Origin::Template},
    {"note.db", "note.db", Origin::MoveOrTemplate},
    {"file.db", "file.db", Origin::Template},
    {"friend_request.db", "friend_request.db", Origin::Template},
};

// Databases that no template gives: the first open creates them empty and the schema upgrade
// makes their tables.
const char* const kCreatedDatabases[] = {"user.db", "dongtai.db"};

const char* const kSubFolders[] = {"recvpic",    "sendpic", "recvfiles", "avatar",
                                   "customemos", "http",    "tempbmp",   "public"};

// Copies never keep the read-only mode of an installed program folder: the user's files are
// written to.
bool CopyFile(const QString& from, const QString& to) {
  if (!QFile::copy(from, to)) return false;
  QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  return true;
}

// The journal files the engine keeps beside a database file. A file placed where an earlier
// one lay must not meet its journals (the engine would replay them into the new file); a file
// that moves takes its rollback and write-ahead journals along (they are replayed at the next
// open) and leaves its shared-memory index, which is rebuilt.
const char* const kReplayedJournals[] = {"-journal", "-wal"};

void RemoveJournals(const QString& database) {
  for (const char* suffix : kReplayedJournals)
    QFile::remove(database + QLatin1String(suffix));
  QFile::remove(database + QStringLiteral("-shm"));
}

bool MoveDatabase(const QString& from, const QString& to) {
  if (!QFile::rename(from, to)) return false;
  for (const char* suffix : kReplayedJournals) {
    if (QFileInfo::exists(from + QLatin1String(suffix)))
      QFile::rename(from + QLatin1String(suffix), to + QLatin1String(suffix));
  }
  QFile::remove(from + QStringLiteral("-shm"));
  return true;
}

// The first of <name>.bad, <name>.2.bad, ... that is free beside the file; empty when none is.
QString FreeSetAsideName(const QString& path) {
  constexpr int kNames = 100;
  for (int n = 1; n <= kNames; ++n) {
    const QString name =
        n == 1 ? path + QStringLiteral(".bad") : path + QStringLiteral(".%1.bad").arg(n);
    if (!QFileInfo::exists(name)) return name;
  }
  return {};
}

// A damaged database of the user folder is moved aside with its journals, so that the file can
// be made again from its template; a file whose template does not read is not judged (what
// would replace it is no better). The file's new name, empty while the file stays.
QString SetAsideIfDamaged(const QString& path, const QString& templatePath) {
  if (!QFileInfo(path).isFile()) return {};
  QStringList tables;
  if (!templatePath.isEmpty() && QFileInfo::exists(templatePath)) {
    const std::optional<QStringList> templateTables = DatabaseTables(templatePath);
    if (!templateTables) return {};
    tables = *templateTables;
  }
  if (CheckDatabaseFile(path, tables) != DatabaseFileState::Damaged) return {};
  const QString aside = FreeSetAsideName(path);
  // A handle kept open on the file must not write into it once it is moved.
  CSqlite::CloseSharedHandles();
  if (aside.isEmpty() || !MoveDatabase(path, aside)) {
    LogError(__FILE__, __LINE__, u"the damaged database %s cannot be set aside\r\n", path);
    return {};
  }
  return aside;
}

int EmoticonCount(const QString& file) {
  return EmoticonFile::ReadCount(file, kSystemEmoticonLimit);
}

QString TemplatePath(const UserFile& file) {
  return AppPaths::ProgramPath(QStringLiteral("kivtpl/") + QLatin1String(file.templateName));
}

void PlaceFile(const UserFile& file, const QString& userFolder, const QString& oldFolder) {
  const QString target = userFolder + QLatin1Char('/') + QLatin1String(file.name);
  const QString templatePath = TemplatePath(file);
  if (QFileInfo::exists(target)) {
    if (QLatin1String(file.name) == QLatin1String("emoticon.ini") &&
        QFileInfo::exists(templatePath) && EmoticonCount(templatePath) != EmoticonCount(target)) {
      QFile::remove(target);
      CopyFile(templatePath, target);
    }
    return;
  }
  RemoveJournals(target);
  const QString old = oldFolder + QLatin1Char('/') + QLatin1String(file.name);
  if (file.origin != Origin::Template && QFileInfo::exists(old)) {
    if (file.origin == Origin::MoveOrTemplate ? MoveDatabase(old, target) : CopyFile(old, target)) {
      return;
    }
  }
  CopyFile(templatePath, target);
}

// Makes the user folder with its subfolders and the rules folder. When one cannot be made,
// the folders this call made are removed again, the failure is logged and the result is false.
bool MakeFolders(const QString& userFolder, const QString& rulesFolder) {
  QStringList wanted{userFolder, rulesFolder};
  for (const char* folder : kSubFolders)
    wanted << userFolder + QLatin1Char('/') + QLatin1String(folder);
  QStringList made;  // the outermost folders that did not exist before
  for (const QString& top : {userFolder, rulesFolder})
    if (!QFileInfo::exists(top)) made << top;
  for (const QString& folder : wanted) {
    if (AppPaths::MakePrivateFolder(folder)) continue;
    LogError(__FILE__, __LINE__, u"the folder %s cannot be made\r\n", folder);
    for (const QString& top : made)
      QDir(top).removeRecursively();
    return false;
  }
  return true;
}

}  // namespace

bool UserFolders::IsValidAccountName(const QString& account) {
  if (account.isEmpty() || account == QLatin1String(".") || account == QLatin1String("..") ||
      account.toUtf8().size() > 255) {
    return false;
  }
  return !account.contains(QLatin1Char('/')) && !account.contains(QLatin1Char('\\')) &&
         !HasControlCharacters(account);
}

QStringList UserFolders::DatabaseFiles(const QString& account) {
  if (!IsValidAccountName(account)) return {};
  const QDir folder(AppPaths::DataPath(QStringLiteral("kivuser/") + account));
  QStringList names =
      folder.entryList({QStringLiteral("*.db")}, QDir::Files | QDir::Readable, QDir::Name);
  const QString first[] = {QStringLiteral("kiv_new.db"), QStringLiteral("msgbox.db"),
                           QStringLiteral("user.db")};
  QStringList files;
  for (const QString& name : first) {
    if (names.removeAll(name) > 0) files << folder.filePath(name);
  }
  for (const QString& name : names)
    files << folder.filePath(name);
  return files;
}

QStringList UserFolders::TemplateDatabases() {
  QStringList files;
  for (const UserFile& file : kUserFiles) {
    const QString path = TemplatePath(file);
    if (path.endsWith(QLatin1String(".db")) && QFileInfo(path).isFile()) files << path;
  }
  return files;
}

bool UserFolders::Setup() {
  const QString account = SessionPaths::Account();
  if (!IsValidAccountName(account)) {
    LogError(__FILE__, __LINE__, u"the account %s cannot name a user folder\r\n",
             WithoutControlCharacters(account));
    return false;
  }

  RecordedPaths paths;
  paths.userFolder = AppPaths::DataPath(QStringLiteral("kivuser/") + account);
  paths.rulesFolder = AppPaths::DataPath(QStringLiteral("rules/") + account);
  paths.mainDb = paths.userFolder + QStringLiteral("/kiv_new.db");
  paths.userDb = paths.userFolder + QStringLiteral("/user.db");
  paths.feedDb = paths.userFolder + QStringLiteral("/dongtai.db");
  paths.msgboxDb = paths.userFolder + QStringLiteral("/msgbox.db");
  if (!MakeFolders(paths.userFolder, paths.rulesFolder)) return false;
  {
    std::lock_guard lock(PathsMutex());
    Paths() = paths;
  }
  CSqlite::SetSharedDatabasePaths(paths.mainDb, paths.msgboxDb);

  const QString oldFolder = AppPaths::DataPath(QStringLiteral("account/") + account);
  QStringList setAside;
  for (const UserFile& file : kUserFiles) {
    PlaceFile(file, paths.userFolder, oldFolder);
    if (!QLatin1String(file.name).endsWith(QLatin1String(".db"))) continue;
    const QString aside = SetAsideIfDamaged(
        paths.userFolder + QLatin1Char('/') + QLatin1String(file.name), TemplatePath(file));
    if (aside.isEmpty()) continue;
    setAside << QFileInfo(aside).fileName();
    PlaceFile(file, paths.userFolder, oldFolder);
  }
  for (const char* name : kCreatedDatabases) {
    const QString aside =
        SetAsideIfDamaged(paths.userFolder + QLatin1Char('/') + QLatin1String(name), {});
    if (!aside.isEmpty()) setAside << QFileInfo(aside).fileName();
  }
  std::lock_guard lock(PathsMutex());
  Paths().setAside = setAside;
  return true;
}

QStringList UserFolders::SetAsideFiles() {
  std::lock_guard lock(PathsMutex());
  return Paths().setAside;
}

QString UserFolders::UserFolder() {
  return Recorded(&RecordedPaths::userFolder);
}
QString UserFolders::RulesFolder() {
  return Recorded(&RecordedPaths::rulesFolder);
}
QString UserFolders::MainDbPath() {
  return Recorded(&RecordedPaths::mainDb);
}
QString UserFolders::UserDbPath() {
  return Recorded(&RecordedPaths::userDb);
}
QString UserFolders::FeedDbPath() {
  return Recorded(&RecordedPaths::feedDb);
}
QString UserFolders::MsgboxDbPath() {
  return Recorded(&RecordedPaths::msgboxDb);
}
