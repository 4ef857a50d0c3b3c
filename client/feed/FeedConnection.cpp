/*
 * Runs SQL on the shared feed database under its recursive mutex, so one thread may nest these
 * objects. First walks through every row but keeps only the leading column of the first.
 */
#include "FeedConnection.h"

#include "Log.h"
#include "SchemaUpgrade.h"

FeedConnection::FeedConnection() : m_lock(FeedDatabaseMutex()), m_db(FeedDatabase()) {}

bool FeedConnection::Run(const QString& sql, const Params& params) {
  if (m_db.Execute(sql, params) == 0) return true;
  Fail();
  return false;
}

std::optional<std::int64_t> FeedConnection::First(const QString& sql, const Params& params) {
  std::optional<std::int64_t> value;
  ForEach(sql, params, [&](const CSqlite& db) {
    if (!value) value = db.GetInt64At(0);
  });
  return value;
}

void FeedConnection::Fail() {
  LogError(__FILE__, __LINE__, u"%s\r\n", m_db.GetErrorMessage());
}
