#include "AccountDatabaseKey.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <array>
#include <optional>

#include "AppPaths.h"
#include "DatabaseKeys.h"
#include "Log.h"
#include "PasswordKeyring.h"
#include "ProfileIni.h"
#include "SessionPaths.h"
#include "Sqlite.h"
#include "UserFolders.h"
#include "UserPrompt.h"

namespace {

const QString kSection = QStringLiteral("database");
const QString kEntryKey = QStringLiteral("keyring");
const QString kRekeyedKey = QStringLiteral("rekeyed");
constexpr int kKeyBytes = 32;

QString UserFolderOf(const QString& account) {
  return AppPaths::DataPath(QStringLiteral("kivuser/") + account);
}

QString MarkedEntry(const QString& account) {
  return ProfileIni::GetString(AccountDatabaseKey::MarkerPath(account), kSection, kEntryKey);
}

// 32 bytes of the system's cryptographic source, as 64 hexadecimal digits: a pass phrase that
// the sqlcipher tool also takes (PRAGMA key='<digits>').
QByteArray NewPassPhrase() {
  std::array<quint32, kKeyBytes / sizeof(quint32)> words{};
  QRandomGenerator::system()->fillRange(words.data(), words.size());
  const QByteArray bytes(reinterpret_cast<const char*>(words.data()), kKeyBytes);
  QByteArray phrase = bytes.toHex();
  words.fill(0);
  return phrase;
}

// The account's key as the keyring keeps it under the marker's entry: no key without a marker;
// with one, the key, or an empty one when the keyring answers that it holds none for the entry.
// A keyring that does not answer (locked, refused) says nothing of the key (answered false).
struct StoredKey {
  std::optional<QByteArray> key;
  bool answered = true;
};

StoredKey LookUpKey(const QString& account) {
  const QString entry = MarkedEntry(account);
  if (entry.isEmpty()) return {};
  const PasswordKeyring::Lookup found = PasswordKeyring::Current().Find(entry);
  if (!found.answered) return {std::nullopt, false};
  return {found.secret ? found.secret->toLatin1() : QByteArray(), true};
}

// Notes of the sign-in for the log, which opens after it (GUI thread only).
QStringList& PendingNotes() {
  static QStringList notes;
  return notes;
}

void NoteNoKeyringOnce() {
  static bool noted = false;
  if (noted) return;
  noted = true;
  PendingNotes() << QStringLiteral(
      "the desktop keyring keeps no database key: the databases stay keyed with the pass phrase "
      "setting\r\n");
}

// Moves the databases (with their journals), the backup folder and the marker of the user
// folder into a new folder beside them; the new folder, or empty when nothing could be moved.
QString KeepAside(const QString& account) {
  const QString userFolder = UserFolderOf(account);
  const QString aside = userFolder + QStringLiteral("/unopened_") +
                        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
  if (!QDir().mkdir(aside,
                    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
    LogError(__FILE__, __LINE__, u"the folder %s cannot be made\r\n", aside);
    return {};
  }
  const QDir folder(userFolder);
  QStringList names = folder.entryList(
      {QStringLiteral("*.db"), QStringLiteral("*.db-journal"), QStringLiteral("*.db-wal"),
       QStringLiteral("*.db-shm"), QStringLiteral("dbkey.ini"), QStringLiteral("dbbackup")},
      QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
  bool moved = true;
  for (const QString& name : names) {
    if (QFile::rename(folder.filePath(name), aside + QLatin1Char('/') + name)) continue;
    LogError(__FILE__, __LINE__, u"%s cannot be kept aside in %s\r\n", folder.filePath(name),
             aside);
    moved = false;
  }
  return moved ? aside : QString();
}

// Gives the account a new key when a keyring keeps it; false when none does.
bool AdoptNewKey(const QString& account) {
  const QString entry = AccountDatabaseKey::NewEntryName(account);
  const QByteArray phrase = NewPassPhrase();
  if (!PasswordKeyring::Current().Store(entry, QString::fromLatin1(phrase))) {
    NoteNoKeyringOnce();
    return false;
  }
  // The marker names the entry before any file is rekeyed: a file the key rekeyed is never
  // left without the name of its key.
  if (!ProfileIni::WriteString(AccountDatabaseKey::MarkerPath(account), kSection, kEntryKey,
                               entry)) {
    LogError(__FILE__, __LINE__, u"%s cannot be written\r\n",
             AccountDatabaseKey::MarkerPath(account));
    PasswordKeyring::Current().Remove(entry);
    return false;
  }
  QFile::setPermissions(AccountDatabaseKey::MarkerPath(account),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  DatabaseKeys::SetFolderKey(UserFolderOf(account), phrase);
  return true;
}

// Opens every database of the user folder and of its backup folder once, which rekeys those
// still keyed with an older pass phrase; the marker records when all of them opened.
void RekeyAll(const QString& account) {
  const QString userFolder = UserFolderOf(account);
  QStringList files;
  for (const QString& folder : {userFolder, userFolder + QStringLiteral("/dbbackup")}) {
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name))
      files << dir.filePath(name);
  }
  bool all = true;
  for (const QString& file : files) {
    CSqlite db;
    if (db.OpenOwnConnection(file) == 0) continue;
    LogError(__FILE__, __LINE__, u"%s was not rekeyed\r\n", file);
    all = false;
  }
  if (all)
    ProfileIni::WriteString(AccountDatabaseKey::MarkerPath(account), kSection, kRekeyedKey,
                            QStringLiteral("1"));
}

}  // namespace

QString AccountDatabaseKey::NewEntryName(const QString& account) {
  return QStringLiteral("database/%1/%2")
      .arg(account, QString::number(QDateTime::currentMSecsSinceEpoch()));
}

QString AccountDatabaseKey::MarkerPath(const QString& account) {
  return UserFolderOf(account) + QStringLiteral("/dbkey.ini");
}

void AccountDatabaseKey::Load(const QString& account) {
  if (!UserFolders::IsValidAccountName(account)) return;
  DatabaseKeys::SetFolderKey(UserFolderOf(account), LookUpKey(account).key.value_or(QByteArray()));
}

bool AccountDatabaseKey::SetupFolders(QWidget* parent, QString* failure) {
  const QString account = SessionPaths::Account();
  if (!UserFolders::IsValidAccountName(account)) return UserFolders::Setup();
  QString keptAside;
  const StoredKey stored = LookUpKey(account);
  if (!stored.answered) {
    // The key may well be there: nothing is moved or made, and the sign-in stops.
    PendingNotes() << QStringLiteral(
                          "the keyring did not answer for the databases of %1: the sign-in "
                          "stopped and nothing was moved\r\n")
                          .arg(account);
    if (failure)
      *failure = QStringLiteral(
                     "桌面钥匙环没有应答，无法打开帐号%1的聊天记录。记录没有改动，"
                     "请在钥匙环可用（已解锁）后重新登录。")
                     .arg(account);
    return false;
  }
  const std::optional<QByteArray>& key = stored.key;
  DatabaseKeys::SetFolderKey(UserFolderOf(account), key.value_or(QByteArray()));
  if (key && key->isEmpty()) {
    keptAside = KeepAside(account);
    PendingNotes() << QStringLiteral(
                          "the keyring gives no key for the databases of %1: kept aside in %2\r\n")
                          .arg(account, keptAside);
    // What could not be moved stays where it is, unread, and the sign-in fails.
    if (keptAside.isEmpty()) return false;
  }
  if (!UserFolders::Setup()) return false;
  const bool keyed = (key && !key->isEmpty()) || AdoptNewKey(account);
  if (keyed && ProfileIni::GetInt(MarkerPath(account), kSection, kRekeyedKey, 0) != 1)
    RekeyAll(account);
  if (!keptAside.isEmpty()) {
    AskUser(parent,
            QStringLiteral("无法打开帐号%1的聊天记录：桌面钥匙环中已没有它的密钥。原记录没有删除，"
                           "已原样保存在：\n%2")
                .arg(account, keptAside));
  }
  return true;
}

void AccountDatabaseKey::LogNotes() {
  if (!IsLogOpen()) return;
  for (const QString& note : PendingNotes())
    LogInfo(note);
  PendingNotes().clear();
}
