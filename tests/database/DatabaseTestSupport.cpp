/*
 * Gives database tests a known starting point and ways to look at results from outside the
 * database layer. The folder class resets process-wide settings before and after a test, the
 * sqlcipher tool judges whether a file is keyed, and the remaining helpers collect posted notices,
 * log text and query results. The alice fixture signs in and lays out her folders on top of this.
 */
#include "DatabaseTestSupport.h"

#include <QFile>

#include <memory>

#include "AppPaths.h"
#include "DatabaseBackup.h"
#include "DatabaseKeys.h"
#include "PostQueue.h"
#include "SessionPaths.h"
#include "Sqlite.h"
#include "SqliteSettings.h"
#include "TipMessage.h"
#include "UserFolders.h"

DatabaseTestFolder::DatabaseTestFolder() : m_previousProgramFolder(AppPaths::ProgramFolder()) {
  AppPaths::SetProgramFolder(qEnvironmentVariable("PQ_TEST_BINARY_DIR") +
                             QStringLiteral("/Pelquardo"));
  CSqlite::SetSharedDatabasePaths({}, {});
  ResetBackupSchedule();
  SqliteSettings::SetEncode(true);
  SqliteSettings::SetSqlOpenTimeLog(0);
  DatabaseKeys::SetFolderKey({}, {});
}

// A test may have changed the pass phrase, the clock or the encode setting, so all are put back.
// Notices still queued are drained and dropped, or the next test would receive them.
DatabaseTestFolder::~DatabaseTestFolder() {
  CSqlite::SetSharedDatabasePaths({}, {});
  SetBackupClock({});
  ResetBackupSchedule();
  SqliteSettings::SetEncode(true);
  SqliteSettings::SetPassPhrase("hvqtn+47519362.");
  DatabaseKeys::SetFolderKey({}, {});
  AppPaths::SetProgramFolder(m_previousProgramFolder);
  TakePostedNotices();
}

ScopedProductKeyCost::ScopedProductKeyCost() : m_testCost(qgetenv("PQ_TEST_KDF_ITER")) {
  qunsetenv("PQ_TEST_KDF_ITER");
}

ScopedProductKeyCost::~ScopedProductKeyCost() {
  // A variable that was unset stays unset instead of being created empty.
  if (!m_testCost.isEmpty()) qputenv("PQ_TEST_KDF_ITER", m_testCost);
}

bool ReadsWithoutKey(const QString& file) {
  const QString out = RunSqlcipher(file, QStringLiteral("SELECT count(*) FROM sqlite_master;\n"));
  return !out.contains(QStringLiteral("Error"));
}

bool ReadsWithKey(const QString& file) {
  const QString out = RunSqlcipher(
      file, QStringLiteral("PRAGMA key='hvqtn+47519362.';\nSELECT count(*) FROM sqlite_master;\n"));
  return !out.contains(QStringLiteral("Error"));
}

std::vector<std::pair<QString, QString>> TakePostedNotices() {
  constexpr UINT kSentinel = 0xFFFF;
  // The marker goes in behind everything already queued, so the loop ends there and never waits on
  // an empty queue. Messages other than tips are taken off the queue too and are lost to later
  // readers.
  PostToWindow(HWND{}, kSentinel);
  std::vector<std::pair<QString, QString>> notices;
  const std::atomic<bool> stop{false};
  while (auto record = PostQueueTake(stop)) {
    if (record->message == kSentinel) break;
    if (record->message != kMsgShowTip) continue;
    const std::unique_ptr<TipText> tip = kMsgShowTip.Take(record->payload);
    notices.emplace_back(tip->title, tip->text);
  }
  return notices;
}

QString ReadUserLog() {
  QFile file(UserFolders::UserFolder() + QStringLiteral("/exe_log.txt"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll().mid(2);  // after the byte-order mark
  // The log is UTF-16, so the number of code units is half the number of bytes.
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}

QStringList QueryColumn(const QString& file, const QString& sql) {
  CSqlite db;
  QStringList values;
  // A failed open or query gives an empty list, the same as a query without rows.
  if (db.Open(file) != 0 || db.ExecuteQuery(sql) != 0) return values;
  while (db.NextRow() == 0)
    values << db.GetTextAt(0);
  return values;
}

void AliceFoldersTest::SetUp() {
  SessionPaths::SetAccount(QStringLiteral("alice"));
  // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without its
  // folders.
  ASSERT_TRUE(UserFolders::Setup());
}

void AliceFoldersTest::TearDown() {
  CSqlite::CloseSharedHandles();
  SessionPaths::SetAccount({});
}
