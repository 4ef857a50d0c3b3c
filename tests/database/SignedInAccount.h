#pragma once
// A signed-in account for tests that store into the user's databases: a fresh data folder (or
// the caller's), the built program folder (its kivtpl/ holds the templates), the account's
// folders laid out and the schema upgrade run, which leaves the feed connection open.
// Everything is put back when the object goes. Header-only so that other test areas can
// include it.

#include <gtest/gtest.h>

#include <QString>

#include <optional>

#include "AppPaths.h"
#include "SchemaUpgrade.h"
#include "SessionPaths.h"
#include "Sqlite.h"
#include "TestSupport.h"
#include "UserFolders.h"

class SignedInAccount {
 public:
  // ownDataFolder false: lay the account out in the data folder the caller set up.
  explicit SignedInAccount(const QString& account = QStringLiteral("tester@demo.pelquardo"),
                           bool ownDataFolder = true)
      : m_previousProgramFolder(AppPaths::ProgramFolder()) {
    if (ownDataFolder) m_data.emplace();
    AppPaths::SetProgramFolder(qEnvironmentVariable("PQ_TEST_BINARY_DIR") +
                               QStringLiteral("/Pelquardo"));
    SessionPaths::SetAccount(account);
    m_ready = UserFolders::Setup() &&
              UpgradeDatabases(UserFolders::MainDbPath(), UserFolders::UserDbPath()) &&
              FeedDatabase().Handle() != nullptr;
  }
  ~SignedInAccount() {
    CloseFeedDatabase();
    CSqlite::CloseSharedHandles();
    CSqlite::SetSharedDatabasePaths({}, {});
    SessionPaths::SetAccount({});
    AppPaths::SetProgramFolder(m_previousProgramFolder);
  }
  SignedInAccount(const SignedInAccount&) = delete;
  SignedInAccount& operator=(const SignedInAccount&) = delete;

  bool Ready() const { return m_ready; }

  // The first column of the first row of a query on a database (-1 without a row).
  static std::int64_t QueryInt(const QString& path, const QString& sql,
                               std::initializer_list<SqlValue> params = {}) {
    CSqlite db;
    if (db.Open(path) != 0 || db.ExecuteQuery(sql, params) != 0 || db.NextRow() != 0) return -1;
    return db.GetInt64At(0);
  }
  static QString QueryText(const QString& path, const QString& sql,
                           std::initializer_list<SqlValue> params = {}) {
    CSqlite db;
    if (db.Open(path) != 0 || db.ExecuteQuery(sql, params) != 0 || db.NextRow() != 0) return {};
    return db.GetTextAt(0);
  }

 private:
  std::optional<ScopedDataFolder> m_data;
  QString m_previousProgramFolder;
  bool m_ready = false;
};
