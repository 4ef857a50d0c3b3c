/*
 * Keeps the list of saved sign-ins in an SQLite file and their remembered passwords in the desktop
 * keyring. Load, Save and Remove each open their own connection through OpenReady, which seeds the
 * file and ensures the table. Save writes only the row; storing or dropping the password is a
 * separate call to RememberPassword. PrepareKey can run ahead of the first open, so that the key
 * derivation is done early.
 */
#include "SavedLogins.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "AppPaths.h"
#include "CipherKeys.h"
#include "Log.h"
#include "PasswordKeyring.h"
#include "Scramble.h"
#include "Sqlite.h"
#include "SqliteSettings.h"

namespace {
// NextRow answers 0 for a row, unlike SQLite's own SQLITE_ROW, so both constants are 0 but belong
// to different calls.
constexpr int kRow = 0;
constexpr int kOk = 0;

const QString kCreateTable = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS loginuser (id INTEGER PRIMARY KEY, account TEXT, "
    "real_account TEXT, password TEXT, rememberpwd INTEGER, lastlogintime INTEGER)");

QString TemplatePath() {
  return AppPaths::ProgramPath(QStringLiteral("database/login.db"));
}

struct LegacyRow {
  QString account;
  QString scrambled;
  bool remember = false;
};
}  // namespace

QString SavedLogins::DefaultPath() {
  return AppPaths::DataPath(QStringLiteral("login.db"));
}

SavedLogins::SavedLogins(QString path) : m_path(std::move(path)) {}

QString SavedLogins::KeyedFile(const QString& path) {
  return QFileInfo::exists(path) ? path : TemplatePath();
}

QString SavedLogins::KeyedFileAtStart() {
  return KeyedFile(AppPaths::DataFolderPath() + QStringLiteral("/login.db"));
}

void SavedLogins::PrepareKey(const QString& file) {
  PrepareDatabaseCiphers();
  PrepareDatabaseKey(file, SqliteSettings::PassPhrase());
}

// Seeds only a missing file, so an existing list is never replaced. When the template is absent or
// its copy fails, the open is still tried and kCreateTable supplies the table; only a failed open
// or table creation gives false.
bool SavedLogins::OpenReady(CSqlite& db) {
  if (!QFileInfo::exists(m_path)) {
    const QString tpl = TemplatePath();
    AppPaths::MakePrivateFolder(QFileInfo(m_path).absolutePath());
    // The copy would keep the template's mode: the user's file is read by the user alone.
    if (QFileInfo::exists(tpl) &&
        !(QFile::copy(tpl, m_path) &&
          QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner)))
      LogError(__FILE__, __LINE__, u"login.db: the template could not be copied");
  }
  if (db.Open(m_path) != 0) {
    LogError(__FILE__, __LINE__, u"login.db: cannot open %s", m_path);
    return false;
  }
  if (db.Execute(kCreateTable) != kOk) {
    LogError(__FILE__, __LINE__, u"login.db: no table loginuser: %s", db.GetErrorMessage());
    return false;
  }
  return true;
}

std::vector<SavedLogin> SavedLogins::Load() {
  std::vector<SavedLogin> rows;
  // Old rows are collected here and rewritten after Finalize, so the table does not change under
  // the running SELECT.
  std::vector<LegacyRow> legacy;
  CSqlite db;
  if (!OpenReady(db)) return rows;
  if (db.ExecuteQuery(QStringLiteral("SELECT * FROM loginuser order by lastlogintime desc")) != 0) {
    LogError(__FILE__, __LINE__, u"login.db: %s", db.GetErrorMessage());
    return rows;
  }
  while (db.NextRow() == kRow) {
    SavedLogin row;
    row.id = db.GetInt(QStringLiteral("id"));
    row.account = db.GetText(QStringLiteral("account"));
    row.realAccount = db.GetText(QStringLiteral("real_account"));
    row.remember = db.GetInt(QStringLiteral("rememberpwd"));
    const QString scrambled = db.GetText(QStringLiteral("password"));
    if (!scrambled.isEmpty()) legacy.push_back({row.account, scrambled, row.remember == 1});
    rows.push_back(row);
  }
  db.Finalize();
  // The older form kept the password scrambled in the row: it moves into the keyring once.
  for (const LegacyRow& old : legacy) {
    // An old row with remember 0 skips the keyring and goes straight to the UPDATE, which drops
    // its password. With remember 1 the text is blanked only after the keyring has taken it, so a
    // stop in between merely repeats the move at the next Load.
    if (old.remember &&
        !RememberPassword(old.account, UnscrambleString(old.account, old.scrambled), true))
      continue;  // no keyring: the row stays as it is until one answers
    if (db.Execute(QStringLiteral("UPDATE loginuser SET password='' WHERE account=?"),
                   {SqlValue(old.account)}) != kOk)
      LogError(__FILE__, __LINE__, u"login.db: %s", db.GetErrorMessage());
  }
  return rows;
}

bool SavedLogins::Save(const QString& account, const QString& realAccount, bool remember) {
  CSqlite db;
  if (!OpenReady(db)) return false;
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  // The table created here has no UNIQUE rule on account, so this lookup is what turns a repeated
  // sign-in into an update instead of a second row.
  bool exists = false;
  if (db.ExecuteQuery(QStringLiteral("SELECT id FROM loginuser WHERE account=?"),
                      {SqlValue(account)}) == 0)
    exists = db.NextRow() == kRow;
  db.Finalize();
  // Both statements leave the password column empty. Save does not move an old scrambled text into
  // the keyring, so Load must have done that before. The NULL id lets SQLite number a new row.
  const int result =
      exists ? db.Execute(QStringLiteral("UPDATE loginuser SET real_account=?,password='',"
                                         "rememberpwd=?,lastlogintime=? WHERE account=?"),
                          {SqlValue(realAccount), SqlValue(remember ? 1 : 0), SqlValue(now),
                           SqlValue(account)})
             : db.Execute(QStringLiteral("INSERT INTO loginuser (id,real_account,account,password,"
                                         "rememberpwd,lastlogintime) VALUES(NULL,?,?,'',?,?)"),
                          {SqlValue(realAccount), SqlValue(account), SqlValue(remember ? 1 : 0),
                           SqlValue(now)});
  if (result != kOk) {
    LogError(__FILE__, __LINE__, u"login.db: the sign-in was not saved: %s", db.GetErrorMessage());
    return false;
  }
  return true;
}

bool SavedLogins::Remove(const QString& account) {
  CSqlite db;
  if (!OpenReady(db)) return false;
  if (db.Execute(QStringLiteral("DELETE FROM loginuser WHERE account=?"), {SqlValue(account)}) !=
      kOk) {
    LogError(__FILE__, __LINE__, u"login.db: %s", db.GetErrorMessage());
    return false;
  }
  // The keyring entry goes only after the row is deleted, and a keyring that fails does not change
  // the result.
  RememberPassword(account, {}, false);
  return true;
}

std::optional<QString> SavedLogins::RememberedPassword(const QString& account) {
  return PasswordKeyring::Current().Load(account);
}

// Without remember the password argument is ignored, which is why Remove can pass an empty one.
bool SavedLogins::RememberPassword(const QString& account, const QString& password, bool remember) {
  PasswordKeyring& keyring = PasswordKeyring::Current();
  return remember ? keyring.Store(account, password) : keyring.Remove(account);
}
