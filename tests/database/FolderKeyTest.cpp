// An account folder keyed with a pass phrase of its own: which files take its key, which keep
// the pass phrase setting's, and the rekeying of files made with an older pass phrase.

#include <gtest/gtest.h>

#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QFileInfo>

#include "DatabaseKeys.h"
#include "DatabaseTestSupport.h"
#include "Sqlite.h"
#include "SqliteSettings.h"

namespace {

const QByteArray kFolderKey = "0f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1f0";

bool OpensWith(const QString& file, const QByteArray& phrase) {
  return !RunSqlcipher(file, QStringLiteral("PRAGMA key='%1';\nSELECT count(*) FROM t;\n")
                                 .arg(QString::fromLatin1(phrase)))
              .contains(QStringLiteral("Error"));
}

void MakeFile(const QString& file, const QByteArray& phrase) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
  RunSqlcipher(file, QStringLiteral("PRAGMA key='%1';\nCREATE TABLE t (s TEXT);\n"
                                    "INSERT INTO t VALUES ('one'), ('two');\n")
                         .arg(QString::fromLatin1(phrase)));
}

// Files keyed with the built-in or the configured pass phrase: those of the folder and of its
// backup folder are rekeyed to the folder's key at their first open and keep their rows; files
// elsewhere, and files of the folder that are no databases (an export written there), keep
// their key. Each file also opens read-only, as the history viewer and the import open files.
TEST(FolderKeyTest, TheFolderKeyRekeysTheFolderDatabasesOnlyAndKeepsTheirRows) {
  DatabaseTestFolder data;
  const QByteArray configured = "a phrase of this site";
  const QString folder = data.path(QStringLiteral("kivuser/alice"));
  struct Case {
    QString file;
    QByteArray madeWith;
    QByteArray keyedAfter;
  };
  const Case cases[] = {
      {folder + QStringLiteral("/kiv_new.db"), DatabaseKeys::DefaultPassPhrase(), kFolderKey},
      {folder + QStringLiteral("/msgbox.db"), configured, kFolderKey},
      {folder + QStringLiteral("/dbbackup/kiv_new.db"), DatabaseKeys::DefaultPassPhrase(),
       kFolderKey},
      {folder + QStringLiteral("/export.msr"), configured, configured},
      {folder + QStringLiteral("/recvfiles/kiv_new.db"), configured, configured},
      {data.path(QStringLiteral("kivuser/bob/kiv_new.db")), configured, configured},
      {data.path(QStringLiteral("database/login.db")), configured, configured},
  };
  for (const Case& c : cases)
    MakeFile(c.file, c.madeWith);
  SqliteSettings::SetPassPhrase(configured);
  DatabaseKeys::SetFolderKey(folder + QStringLiteral("/"), kFolderKey);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    for (const bool readOnly : {true, false}) {
      CSqlite db;
      ASSERT_EQ(readOnly ? db.OpenReadOnly(c.file) : db.Open(c.file), 0);
      ASSERT_EQ(db.ExecuteQuery(QStringLiteral("SELECT count(*) FROM t")), 0);
      ASSERT_EQ(db.NextRow(), 0);
      EXPECT_EQ(db.GetIntAt(0), 2);
    }
    EXPECT_TRUE(OpensWith(c.file, c.keyedAfter));
    if (c.keyedAfter != c.madeWith) {
      EXPECT_FALSE(OpensWith(c.file, c.madeWith));
    }
  }
}

// A new file of the folder is keyed with the folder's key at creation; after the folder's key
// is withdrawn, a new file takes the setting's again and the folder's files no longer open.
TEST(FolderKeyTest, NewFilesOfTheFolderTakeItsKey) {
  const ScopedProductKeyCost productCost;
  DatabaseTestFolder data;
  const QString folder = data.path(QStringLiteral("kivuser/alice"));
  ASSERT_TRUE(QDir().mkpath(folder));
  DatabaseKeys::SetFolderKey(folder, kFolderKey);
  const QString file = folder + QStringLiteral("/user.db");
  {
    CSqlite db;
    ASSERT_EQ(db.Open(file), 0);
    ASSERT_EQ(db.Execute(QStringLiteral("CREATE TABLE t (s TEXT)")), 0);
  }
  EXPECT_TRUE(OpensWith(file, kFolderKey));
  EXPECT_FALSE(OpensWith(file, DatabaseKeys::DefaultPassPhrase()));

  DatabaseKeys::SetFolderKey(folder, {});
  CSqlite db;
  EXPECT_EQ(db.Open(file), SQLITE_NOTADB);
}

}  // namespace
