/*
 * Reads and resets the settings files that steer start-up, and empties the contact tables when
 * asked. The folder from ChooseProgramFolder has to be known to AppPaths before ReadOemSettings,
 * which looks below it. ReadOemSettings only gathers names; ApplyOemSettings spreads them to the
 * rest of the process. One-shot switches are written back to 0, and for the contact tables that
 * write is confirmed before anything is deleted.
 */
#include "StartupSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <filesystem>
#include <vector>

#include "AppGlobals.h"
#include "AppPaths.h"
#include "OemNames.h"
#include "ProfileIni.h"
#include "SignInValues.h"
#include "Sqlite.h"
#include "SqliteSettings.h"

namespace fs = std::filesystem;

QString ChooseProgramFolder(const QString& executableFolder, const QString& currentFolder) {
  // A variable that is set outranks fordebug.ini even when it is not a number: "abc" reads as 0
  // and selects the executable's folder without the file being consulted.
  const QByteArray variable = qgetenv("PELQUARDO_DEBUG_KEY");
  const int key = !variable.isNull()
                      ? variable.trimmed().toInt()
                      : ProfileIni::GetInt(executableFolder + QStringLiteral("/fordebug.ini"),
                                           QStringLiteral("debug"), QStringLiteral("key"), 0);
  return key == 1 ? currentFolder : executableFolder;
}

OemSettings ReadOemSettings() {
  const QString file = AppPaths::ProgramPath(QStringLiteral("OEMSet"));
  const QString section = QStringLiteral("OEM");
  OemSettings oem;
  QString exeName =
      ProfileIni::GetString(file, section, QStringLiteral("ExeName"), oem.exeName, 1024);
  // A value such as "\/Tool" becomes "Tool"; one made of separators alone becomes empty, and the
  // built-in name stays.
  while (exeName.startsWith(u'\\') || exeName.startsWith(u'/'))
    exeName.remove(0, 1);
  if (!exeName.isEmpty()) oem.exeName = exeName;
  oem.keyName = ProfileIni::GetString(file, section, QStringLiteral("KeyName"), oem.keyName);
  oem.titleName =
      ProfileIni::GetString(file, section, QStringLiteral("ExeTitleName"), oem.titleName);
  return oem;
}

void ApplyOemSettings(const OemSettings& oem) {
  g_strExeName = oem.exeName;
  g_strKeyName = oem.keyName;
  g_strTitleName = oem.titleName;
  OemNames::SetExeName(oem.exeName);
  OemNames::SetKeyName(oem.keyName);
  SignInValues::SetProductDisplayName(oem.titleName);
}

void ReadStartSwitches() {
  SqliteSettings::Load();
  const QString file = AppPaths::DataFileWithDefault(QStringLiteral("systemswitch.ini"));
  const QString section = QStringLiteral("systemswitch");
  if (ProfileIni::GetInt(file, section, QStringLiteral("ChangeLinkIco"), 0) == 1) {
    ProfileIni::WriteString(file, section, QStringLiteral("ChangeLinkIco"), QStringLiteral("0"));
  }
}

bool ApplyRenewSetting() {
  const QString file = AppPaths::DataFileWithDefault(QStringLiteral("renew.ini"));
  const QString section = QStringLiteral("renew");
  const QString key = QStringLiteral("ndel");
  if (ProfileIni::GetInt(file, section, key, 0) != 1) return false;
  // The read back uses 1 as its default, so a key that is missing after the write counts as not
  // reset. Resetting before the purge also means that a stop in between does not repeat the purge
  // at the next start.
  if (!ProfileIni::WriteString(file, section, key, QStringLiteral("0")) ||
      ProfileIni::GetInt(file, section, key, 1) != 0) {
    qWarning("Start-up: %s cannot be reset; the contact tables are kept", qUtf8Printable(file));
    return false;
  }
  PurgeContactTables();
  return true;
}

int PurgeContactTables() {
  const fs::path folder =
      QFile::encodeName(AppPaths::DataPath(QStringLiteral("kivuser"))).toStdString();
  std::error_code error;
  std::vector<fs::path> databases;
  fs::directory_iterator entry(folder, error);
  // An increment that fails sets error and ends the loop. The list is finished before any database
  // is opened, so a partial listing deletes nothing.
  for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
    const fs::path database = entry->path() / "kiv_new.db";
    if (fs::is_regular_file(database)) databases.push_back(database);
  }
  if (error) {
    qWarning("Start-up: %s cannot be listed: %s", folder.c_str(), error.message().c_str());
    return 0;
  }
  int emptied = 0;
  for (const fs::path& database : databases) {
    CSqlite db;
    // A database that cannot be opened, or whose delete fails, is left out of the count and the
    // next one is still tried.
    if (db.Open(QFile::decodeName(database.c_str())) != 0) continue;
    if (db.Execute(QStringLiteral("delete  from contact where 1")) == 0) ++emptied;
  }
  return emptied;
}

bool EnsureDataFolder(const QString& relative) {
  const QString folder = AppPaths::DataPath(relative);
  return AppPaths::MakePrivateFolder(folder);
}
