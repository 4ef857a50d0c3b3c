/*
 * Points the process-wide program folder and account at a test set-up, creates and upgrades its
 * databases, and undoes this at the end. QueryRows reads a database file back as text rows for
 * comparison.
 */
#include "UserDatabaseFolder.h"

#include <QStringList>

#include "AppPaths.h"
#include "SchemaUpgrade.h"
#include "SessionPaths.h"
#include "Sqlite.h"
#include "UserFolders.h"

UserDatabaseFolder::UserDatabaseFolder() : m_previousProgramFolder(AppPaths::ProgramFolder()) {
  AppPaths::SetProgramFolder(qEnvironmentVariable("PQ_TEST_BINARY_DIR") +
                             QStringLiteral("/Pelquardo"));
  SessionPaths::SetAccount(QStringLiteral("alice"));
  m_ready = UserFolders::Setup() &&
            UpgradeDatabases(UserFolders::MainDbPath(), UserFolders::UserDbPath());
}

// The body runs before m_data is destroyed, so the database handles are closed while the data
// folder is still in place.
UserDatabaseFolder::~UserDatabaseFolder() {
  CloseFeedDatabase();
  CSqlite::CloseSharedHandles();
  CSqlite::SetSharedDatabasePaths({}, {});
  SessionPaths::SetAccount({});
  AppPaths::SetProgramFolder(m_previousProgramFolder);
}

QStringList QueryRows(const QString& file, const QString& sql, int columns) {
  QStringList rows;
  CSqlite db;
  // A failure gives one marker row, which differs from an empty result.
  if (db.Open(file) != 0 || db.ExecuteQuery(sql) != 0) return {QStringLiteral("<query failed>")};
  while (db.NextRow() == 0) {
    QStringList values;
    for (int i = 0; i < columns; ++i)
      values << db.GetTextAt(i);
    rows << values.join(u'|');
  }
  return rows;
}
