// Keys: new files keyed at creation, plaintext files converted on their first open, the
// encode and pass phrase settings, keys prepared ahead on worker threads.

#include <gtest/gtest.h>

#include <sqlcipher/sqlite3.h>

#include <QFile>

#include <memory>
#include <thread>
#include <vector>

#include "CipherKeys.h"
#include "DatabaseTestSupport.h"
#include "Sqlite.h"
#include "SqliteSettings.h"

namespace {

// Uses the plain SQLite calls without setting a key, so the file does not pass through CSqlite and
// stays unencrypted. The user_version and the quoted and Chinese texts are there to be compared
// after conversion.
void MakePlaintextDatabase(const QString& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "PRAGMA user_version = 7; CREATE TABLE t (id INTEGER PRIMARY KEY, s TEXT);"
                         "INSERT INTO t (s) VALUES ('it''s'), ('中文');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
}

TEST(EncryptionTest, NewFileIsKeyedAtCreation) {
  // Must exist before the file is created, since the cost is applied when the key is derived. With
  // the tests' low cost the tool could not open the file by pass phrase.
  const ScopedProductKeyCost productCost;
  DatabaseTestFolder folder;
  const QString path = folder.path(QStringLiteral("new.db"));
  {
    CSqlite db;
    ASSERT_EQ(db.Open(path), 0);
    ASSERT_EQ(db.Execute(QStringLiteral("CREATE TABLE t (s TEXT)")), 0);
    ASSERT_EQ(db.Execute(QStringLiteral("INSERT INTO t VALUES (?)"), {QStringLiteral("秘密")}), 0);
  }
  EXPECT_FALSE(ReadsWithoutKey(path));
  EXPECT_TRUE(ReadsWithKey(path));
  EXPECT_TRUE(
      RunSqlcipher(path, QStringLiteral("PRAGMA key='hvqtn+47519362.';\nSELECT s FROM t;\n"))
          .contains(QStringLiteral("秘密")));
  // A second open reads it back.
  EXPECT_EQ(QueryColumn(path, QStringLiteral("SELECT s FROM t")),
            QStringList{QStringLiteral("秘密")});
}

TEST(EncryptionTest, PlaintextFileIsConvertedOnFirstOpen) {
  const ScopedProductKeyCost productCost;
  DatabaseTestFolder folder;
  const QString path = folder.path(QStringLiteral("plain.db"));
  MakePlaintextDatabase(path);
  // Makes sure the file really starts out plain; otherwise the later checks could pass without any
  // conversion.
  ASSERT_TRUE(ReadsWithoutKey(path));

  // This first open through CSqlite does the conversion, and the rows must already be readable on
  // that same open.
  EXPECT_EQ(QueryColumn(path, QStringLiteral("SELECT s FROM t ORDER BY id")),
            (QStringList{QStringLiteral("it's"), QStringLiteral("中文")}));
  EXPECT_FALSE(ReadsWithoutKey(path));
  EXPECT_TRUE(ReadsWithKey(path));
  // The version is kept in the file header and not in a table, so copying only tables and rows
  // would lose it.
  EXPECT_EQ(QueryColumn(path, QStringLiteral("PRAGMA user_version")),
            QStringList{QStringLiteral("7")});
  EXPECT_FALSE(QFile::exists(path + QStringLiteral(".encrypting")));
}

// A file keyed with a foreign phrase is neither plain nor openable with the configured one, so
// Open has to report SQLITE_NOTADB instead of converting it. Close must still release the handle
// that the failed open left.
TEST(EncryptionTest, WrongKeyFailsTheOpen) {
  DatabaseTestFolder folder;
  const QString path = folder.path(QStringLiteral("other.db"));
  RunSqlcipher(path, QStringLiteral("PRAGMA key='another phrase';\nCREATE TABLE t (x);\n"));
  ASSERT_FALSE(ReadsWithoutKey(path));
  CSqlite db;
  EXPECT_EQ(db.Open(path), SQLITE_NOTADB);
  EXPECT_NE(db.Handle(), nullptr);  // kept, as after a key failure
  db.Close();
  EXPECT_EQ(db.Handle(), nullptr);
}

// The encode setting decides only how new files are made. A file that already has a key is still
// opened with it.
TEST(EncryptionTest, EncodeOffLeavesNewFilesPlainAndStillReadsKeyedOnes) {
  DatabaseTestFolder folder;
  SqliteSettings::SetEncode(false);
  const QString plain = folder.path(QStringLiteral("plain.db"));
  {
    CSqlite db;
    ASSERT_EQ(db.Open(plain), 0);
    // SQLite writes nothing until the first change, so a table is needed for the tool to have real
    // content to read.
    ASSERT_EQ(db.Execute(QStringLiteral("CREATE TABLE t (x)")), 0);
  }
  EXPECT_TRUE(ReadsWithoutKey(plain));

  const QString keyed = folder.path(QStringLiteral("keyed.db"));
  RunSqlcipher(keyed, QStringLiteral("PRAGMA key='hvqtn+47519362.';\nCREATE TABLE k (x);\n"));
  EXPECT_EQ(QueryColumn(keyed, QStringLiteral("SELECT name FROM sqlite_master")),
            QStringList{QStringLiteral("k")});
}

// The file can be opened only with the default phrase at first. Opening it under the new setting
// falls back to the default and rekeys the file, after which the new phrase works and the default
// no longer does. The folder's destructor restores the default phrase for later tests.
TEST(EncryptionTest, ChangedPassPhraseRekeysFilesMadeWithTheDefault) {
  DatabaseTestFolder folder;
  const QString path = folder.path(QStringLiteral("template.db"));
  RunSqlcipher(path, QStringLiteral("PRAGMA key='hvqtn+47519362.';\nCREATE TABLE k (x);\n"));
  SqliteSettings::SetPassPhrase("a phrase of this site");
  EXPECT_EQ(QueryColumn(path, QStringLiteral("SELECT name FROM sqlite_master")),
            QStringList{QStringLiteral("k")});
  EXPECT_FALSE(ReadsWithKey(path));
  EXPECT_FALSE(RunSqlcipher(path, QStringLiteral("PRAGMA key='a phrase of this site';\n"
                                                 "SELECT count(*) FROM sqlite_master;\n"))
                   .contains(QStringLiteral("Error")));
}

}  // namespace

// A key prepared on worker threads (as start-up does for the saved sign-ins) is the engine's
// own derivation: files the engine keyed from their pass phrase open with it, whether the
// open comes while the workers still derive or after, and the workers all get one key.
TEST(EncryptionTest, AKeyPreparedOnWorkersOpensFilesTheEngineKeyedItself) {
  DatabaseTestFolder folder;
  // Returns a raw connection without a key, closed by the deleter when it goes out of scope. Going
  // around CSqlite lets the test choose who derives the key.
  const auto open = [](const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    return std::unique_ptr<sqlite3, int (*)(sqlite3*)>(db, sqlite3_close);
  };
  // One phrase is multi-byte UTF-8 and the other is 65 bytes long, so lengths have to be counted
  // in bytes and long phrases handled as the engine does.
  const QByteArray phrases[] = {"中文的口令", QByteArray(65, 'k')};
  int n = 0;
  for (const QByteArray& phrase : phrases) {
    SCOPED_TRACE(phrase.size());
    // Each phrase has its own file, so a key kept for the first path cannot serve the second.
    const QString path = folder.path(QStringLiteral("engine%1.db").arg(n++));
    {
      const auto db = open(path);
      // The engine derives this key itself, which makes the file an independent check of the
      // prepared one. The key has to be set before the first statement touches the file.
      ASSERT_EQ(sqlite3_key(db.get(), phrase.constData(), static_cast<int>(phrase.size())),
                SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(db.get(), "CREATE TABLE t (s TEXT); INSERT INTO t VALUES ('x');",
                             nullptr, nullptr, nullptr),
                SQLITE_OK);
    }
    // The threads capture path and phrase by reference. The vector is declared after both, so its
    // destructor joins the threads before either goes away, even if the round loop is left early.
    std::vector<std::jthread> workers;
    for (int i = 0; i < 3; ++i)
      workers.emplace_back([&] { PrepareDatabaseKey(path, phrase); });
    // Round 0 may open the file while the workers still derive; round 1 opens it after they have
    // been joined.
    for (int round = 0; round < 2; ++round) {
      if (round == 1) workers.clear();  // joined: the key is kept
      const auto db = open(path);
      EXPECT_EQ(KeyDatabaseConnection(db.get(), path, phrase), SQLITE_OK);
      // Setting a key in SQLCipher does not prove it right. The first read has to decrypt a page,
      // so this query is the real test.
      EXPECT_EQ(sqlite3_exec(db.get(), "SELECT s FROM t;", nullptr, nullptr, nullptr), SQLITE_OK);
    }
  }
}
