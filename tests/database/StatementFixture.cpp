/*
 * Lays out a test account's databases from the SQL templates in the source tree and reads and
 * writes them directly. SetUp makes the data folder, then sets the account, then creates the
 * databases, since the paths derive from the account; TearDown undoes this in reverse. The helpers
 * open a CSqlite for each call and keep none.
 */
#include "StatementFixture.h"

#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QFile>

#include "SessionPaths.h"
#include "Sqlite.h"

namespace {

// Empty when the file cannot be opened, which the caller turns into a test failure.
QString TemplateSql(const char* name) {
  QFile file(SourcePath(QStringLiteral("resources/templates/") + QString::fromLatin1(name)));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// Creates a keyed database from a template's SQL script.
void CreateFromTemplate(const QString& path, const char* sqlName) {
  const QString script = TemplateSql(sqlName);
  ASSERT_FALSE(script.isEmpty()) << sqlName;
  CSqlite db;
  ASSERT_EQ(db.Open(path), 0);
  char* error = nullptr;
  // The engine is called directly because a template may hold many statements, while
  // CSqlite::Execute runs only the first.
  ASSERT_EQ(sqlite3_exec(db.Handle(), script.toUtf8().constData(), nullptr, nullptr, &error),
            SQLITE_OK)
      << (error ? error : "");
}

}  // namespace

void StatementFixture::SetUp() {
  m_data = std::make_unique<ScopedDataFolder>();
  SessionPaths::SetAccount(u"tester@example.com"_qs);
  ASSERT_TRUE(QDir().mkpath(UserFolder()));
  CreateFromTemplate(MainDb(), "kiv_new.sql");
  CreateFromTemplate(UserFolder() + u"/friend_request.db"_qs, "friend_request.sql");
}

void StatementFixture::TearDown() {
  SessionPaths::SetAccount(QString());
  m_data.reset();
}

QString StatementFixture::MainDb() const {
  return UserFolder() + u"/kiv_new.db"_qs;
}

QString StatementFixture::UserFolder() const {
  return SessionPaths::UserFolder();
}

void StatementFixture::Exec(const QString& sql, const std::vector<SqlValue>& params) {
  ExecOn(MainDb(), sql, params);
}

void StatementFixture::ExecOn(const QString& path, const QString& sql,
                              const std::vector<SqlValue>& params) {
  CSqlite db;
  ASSERT_EQ(db.Open(path), 0);
  ASSERT_EQ(db.Execute(sql, params), 0)
      << sql.toStdString() << ": " << db.GetErrorMessage().toStdString();
}

std::int64_t StatementFixture::QueryInt(const QString& sql, const std::vector<SqlValue>& params,
                                        const QString& path) {
  CSqlite db;
  // -999 tells a database that did not open from a failed query or a missing row, which both give
  // 0.
  if (db.Open(path.isEmpty() ? MainDb() : path) != 0) return -999;
  if (db.ExecuteQuery(sql, params) != 0 || db.NextRow() != 0) return 0;
  return db.GetInt64At(0);
}

QString StatementFixture::QueryText(const QString& sql, const std::vector<SqlValue>& params) {
  CSqlite db;
  if (db.Open(MainDb()) != 0 || db.ExecuteQuery(sql, params) != 0 || db.NextRow() != 0) return {};
  return db.GetTextAt(0);
}

std::vector<QString> StatementFixture::SampleTexts() {
  // The last text takes 30,000 bytes in UTF-8, three for each character.
  return {u"plain"_qs, u"O'Brien's 'quoted' text"_qs, u"中文测试：张三的群"_qs,
          u"'); DROP TABLE contact; --"_qs, QString(10000, u'长')};
}
