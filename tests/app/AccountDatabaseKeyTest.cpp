// The key of an account's databases in the desktop keyring: a new account's files, an older
// account's files rekeyed with their rows, a keyring without the key, and no keyring at all.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include "AccountDatabaseKey.h"
#include "AppPaths.h"
#include "DatabaseKeys.h"
#include "Log.h"
#include "MemoryKeyring.h"
#include "PasswordKeyring.h"
#include "ProfileIni.h"
#include "SessionPaths.h"
#include "Sqlite.h"
#include "SqliteSettings.h"
#include "TestSupport.h"
#include "UserFolders.h"
#include "UserPrompt.h"

namespace {

const QString kAccount = QStringLiteral("alice");

// The rows of the table as the sqlcipher tool prints them with this pass phrase; empty when
// the file does not open with it.
QString ToolRows(const QString& file, const QByteArray& phrase, const QString& table) {
  const QString out = RunSqlcipher(
      file, QStringLiteral("PRAGMA key='%1';\nSELECT count(*) FROM sqlite_master;\nSELECT * FROM "
                           "%2;\n")
                .arg(QString::fromLatin1(phrase), table));
  return out.contains(QStringLiteral("Error")) ? QString() : out;
}

bool OpensWith(const QString& file, const QByteArray& phrase) {
  return !RunSqlcipher(file, QStringLiteral("PRAGMA key='%1';\nSELECT count(*) FROM "
                                            "sqlite_master;\n")
                                 .arg(QString::fromLatin1(phrase)))
              .contains(QStringLiteral("Error"));
}

class AccountDatabaseKeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previousProgram = AppPaths::ProgramFolder();
    AppPaths::SetProgramFolder(qEnvironmentVariable("PQ_TEST_BINARY_DIR") +
                               QStringLiteral("/Pelquardo"));
    PasswordKeyring::SetCurrent(&m_keyring);
    SetUserPrompt([this](QWidget*, const QString& text, const QString&, int) {
      m_prompts << text;
      return 1;
    });
    SessionPaths::SetAccount(kAccount);
    DatabaseKeys::SetFolderKey({}, {});
  }
  void TearDown() override {
    CSqlite::SetSharedDatabasePaths({}, {});
    DatabaseKeys::SetFolderKey({}, {});
    SessionPaths::SetAccount({});
    SetUserPrompt({});
    PasswordKeyring::SetCurrent(nullptr);
    AppPaths::SetProgramFolder(m_previousProgram);
  }

  QString UserFile(const QString& name) const {
    return m_data.file(QStringLiteral("kivuser/alice/") + name);
  }
  // Signs the account in with the keyring (current from then on) and writes one row,
  // "kept-row", into a history table of its main database; the key the keyring then keeps, or
  // empty when that failed.
  QByteArray SignInWithAHistoryRow(MemoryKeyring& keyring) {
    PasswordKeyring::SetCurrent(&keyring);
    DatabaseKeys::SetFolderKey({}, {});
    m_prompts.clear();
    if (!AccountDatabaseKey::SetupFolders(nullptr)) return {};
    {
      CSqlite db;
      if (db.Open(UserFile(QStringLiteral("kiv_new.db"))) != 0 ||
          db.Execute(QStringLiteral("CREATE TABLE history (s TEXT)")) != 0 ||
          db.Execute(QStringLiteral("INSERT INTO history VALUES ('kept-row')")) != 0)
        return {};
    }
    CSqlite::SetSharedDatabasePaths({}, {});
    return KeyringKey(keyring);
  }
  // The key the keyring keeps under the entry the marker names; empty without one.
  static QByteArray KeyringKey(PasswordKeyring& keyring,
                               const QString& marker = AccountDatabaseKey::MarkerPath(kAccount)) {
    const QString entry =
        ProfileIni::GetString(marker, QStringLiteral("database"), QStringLiteral("keyring"));
    return entry.isEmpty() ? QByteArray() : keyring.Load(entry).value_or(QString()).toLatin1();
  }
  QByteArray KeyringKey() { return KeyringKey(m_keyring); }

  ScopedDataFolder m_data;
  MemoryKeyring m_keyring;
  QStringList m_prompts;
  QString m_previousProgram;
};

// A new account's databases (made from the templates, which the built-in pass phrase keys) do
// not open with the built-in pass phrase once set up, and open with the keyring's key; the
// marker names the keyring entry and holds no key.
TEST_F(AccountDatabaseKeyTest, ANewAccountsDatabasesOpenWithTheKeyringsKeyOnly) {
  ASSERT_TRUE(AccountDatabaseKey::SetupFolders(nullptr));
  const QByteArray key = KeyringKey();
  ASSERT_EQ(key.size(), 64);
  EXPECT_FALSE(ReadFileBytes(AccountDatabaseKey::MarkerPath(kAccount)).contains(key));
  const QStringList files = UserFolders::DatabaseFiles(kAccount);
  ASSERT_TRUE(files.contains(UserFile(QStringLiteral("kiv_new.db"))));
  ASSERT_TRUE(files.contains(UserFile(QStringLiteral("msgbox.db"))));
  for (const QString& file : files) {
    SCOPED_TRACE(file.toStdString());
    EXPECT_FALSE(OpensWith(file, DatabaseKeys::DefaultPassPhrase()));
    EXPECT_TRUE(OpensWith(file, key));
  }
  // A second sign-in finds the key again and keys nothing new.
  ASSERT_TRUE(AccountDatabaseKey::SetupFolders(nullptr));
  EXPECT_EQ(KeyringKey(), key);
  EXPECT_EQ(m_keyring.Size(), 1);
  EXPECT_TRUE(m_prompts.isEmpty());
}

// An account whose files the built-in pass phrase keys (a sign-in without a keyring, or an
// older program) keeps them as they are while no keyring answers, and the log says so; once a
// keyring keeps a key, every database and its backup is rekeyed with all its rows.
TEST_F(AccountDatabaseKeyTest, AnOldAccountsDatabasesAreRekeyedOnceAKeyringKeepsTheKey) {
  m_keyring.SetAvailable(false);
  ASSERT_TRUE(AccountDatabaseKey::SetupFolders(nullptr));
  EXPECT_TRUE(KeyringKey().isEmpty());
  const QString main = UserFile(QStringLiteral("kiv_new.db"));
  {
    CSqlite db;
    ASSERT_EQ(db.Open(main), 0);
    ASSERT_EQ(db.Execute(QStringLiteral("CREATE TABLE history (s TEXT)")), 0);
    for (const char* text : {"first-row", "second-row", "third-row"})
      ASSERT_EQ(
          db.Execute(QStringLiteral("INSERT INTO history VALUES (?)"), {QString::fromLatin1(text)}),
          0);
  }
  CSqlite::SetSharedDatabasePaths({}, {});
  const QString backup = UserFile(QStringLiteral("dbbackup/kiv_new.db"));
  ASSERT_TRUE(QDir().mkpath(QFileInfo(backup).absolutePath()));
  ASSERT_TRUE(QFile::copy(main, backup));
  ASSERT_EQ(ToolRows(main, DatabaseKeys::DefaultPassPhrase(), QStringLiteral("history"))
                .count(QStringLiteral("-row")),
            3);
  // The log, which opens after the sign-in, says so once however often the account signs in.
  OpenLogFile();
  AccountDatabaseKey::LogNotes();
  ASSERT_TRUE(AccountDatabaseKey::SetupFolders(nullptr));
  AccountDatabaseKey::LogNotes();
  CloseLogFile();
  CSqlite::SetSharedDatabasePaths({}, {});
  const QByteArray log = ReadFileBytes(UserFile(QStringLiteral("exe_log.txt")));
  const QString logText =
      QString::fromUtf16(reinterpret_cast<const char16_t*>(log.constData()), log.size() / 2);
  EXPECT_EQ(logText.count(QStringLiteral("keyring keeps no database key")), 1)
      << logText.toStdString();

  m_keyring.SetAvailable(true);
  DatabaseKeys::SetFolderKey({}, {});
  ASSERT_TRUE(AccountDatabaseKey::SetupFolders(nullptr));
  const QByteArray key = KeyringKey();
  ASSERT_FALSE(key.isEmpty());
  for (const QString& file : {main, backup}) {
    SCOPED_TRACE(file.toStdString());
    EXPECT_EQ(ToolRows(file, key, QStringLiteral("history")).count(QStringLiteral("-row")), 3);
    EXPECT_FALSE(OpensWith(file, DatabaseKeys::DefaultPassPhrase()));
  }
  for (const QString& file : UserFolders::DatabaseFiles(kAccount)) {
    SCOPED_TRACE(file.toStdString());
    EXPECT_TRUE(OpensWith(file, key));
  }
}

// A keyring that answers that it no longer holds the key deletes nothing: the databases, their
// backups and the marker are kept aside as they were, the user is told where and why, and the
// account goes on with new databases under a key of a new keyring entry (the old entry is never
// replaced).
TEST_F(AccountDatabaseKeyTest, ALostKeyKeepsTheFilesAsideAndTellsTheUser) {
  MemoryKeyring kept;
  const QString userFolder = m_data.file(QStringLiteral("kivuser/alice"));
  const QString main = UserFile(QStringLiteral("kiv_new.db"));
  const QByteArray oldKey = SignInWithAHistoryRow(kept);
  ASSERT_FALSE(oldKey.isEmpty());
  const QStringList before = UserFolders::DatabaseFiles(kAccount);

  MemoryKeyring emptied;
  PasswordKeyring::SetCurrent(&emptied);
  DatabaseKeys::SetFolderKey({}, {});
  ASSERT_TRUE(AccountDatabaseKey::SetupFolders(nullptr));
  CSqlite::SetSharedDatabasePaths({}, {});

  const QStringList asides =
      QDir(userFolder).entryList({QStringLiteral("unopened_*")}, QDir::Dirs | QDir::NoDotAndDotDot);
  ASSERT_EQ(asides.size(), 1);
  const QString aside = userFolder + u'/' + asides.front();
  for (const QString& file : before) {
    SCOPED_TRACE(file.toStdString());
    EXPECT_TRUE(OpensWith(aside + u'/' + QFileInfo(file).fileName(), oldKey));
  }
  EXPECT_EQ(ToolRows(aside + QStringLiteral("/kiv_new.db"), oldKey, QStringLiteral("history"))
                .count(QStringLiteral("kept-row")),
            1);
  ASSERT_EQ(m_prompts.size(), 1);
  EXPECT_TRUE(m_prompts.front().contains(aside)) << m_prompts.front().toStdString();
  EXPECT_TRUE(m_prompts.front().contains(QStringLiteral("钥匙环")));

  // The old entry, which the marker kept aside names, stays as it was; the account starts
  // again from the templates.
  EXPECT_EQ(kept.Size(), 1);
  EXPECT_EQ(KeyringKey(kept, aside + QStringLiteral("/dbkey.ini")), oldKey);
  const QByteArray newKey = KeyringKey(emptied);
  EXPECT_FALSE(newKey.isEmpty());
  EXPECT_NE(newKey, oldKey);
  EXPECT_TRUE(OpensWith(main, newKey));
  PasswordKeyring::SetCurrent(&m_keyring);
}

// A keyring that does not answer (locked, or its unlock refused) may still hold the key: the
// sign-in stops with a word on why, nothing is moved, made or rekeyed, and once the keyring
// answers again the account's files open with their key, every row there.
TEST_F(AccountDatabaseKeyTest, AKeyringThatDoesNotAnswerStopsTheSignInAndTouchesNothing) {
  MemoryKeyring kept;
  const QString userFolder = m_data.file(QStringLiteral("kivuser/alice"));
  const QString main = UserFile(QStringLiteral("kiv_new.db"));
  const QByteArray key = SignInWithAHistoryRow(kept);
  ASSERT_FALSE(key.isEmpty());
  const QStringList before = QDir(userFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

  kept.SetAvailable(false);
  DatabaseKeys::SetFolderKey({}, {});
  QString failure;
  EXPECT_FALSE(AccountDatabaseKey::SetupFolders(nullptr, &failure));
  EXPECT_TRUE(failure.contains(QStringLiteral("钥匙环没有应答"))) << failure.toStdString();
  EXPECT_TRUE(m_prompts.empty());
  EXPECT_EQ(QDir(userFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
  EXPECT_TRUE(OpensWith(main, key));
  EXPECT_EQ(kept.Size(), 1);

  kept.SetAvailable(true);
  DatabaseKeys::SetFolderKey({}, {});
  ASSERT_TRUE(AccountDatabaseKey::SetupFolders(nullptr));
  CSqlite::SetSharedDatabasePaths({}, {});
  EXPECT_TRUE(QDir(userFolder)
                  .entryList({QStringLiteral("unopened_*")}, QDir::Dirs | QDir::NoDotAndDotDot)
                  .isEmpty());
  EXPECT_EQ(ToolRows(main, key, QStringLiteral("history")).count(QStringLiteral("kept-row")), 1);
  EXPECT_EQ(kept.Size(), 1);
  PasswordKeyring::SetCurrent(&m_keyring);
}

}  // namespace
