#pragma once
// A signed-in account's folder with its databases for the tests of handlers that write them:
// a fresh data folder, the build's program folder (for the templates), the account "alice"
// laid out and its schema brought up to date. Undone at the end.

#include <QString>
#include <QStringList>

#include "TestSupport.h"

class UserDatabaseFolder {
 public:
  UserDatabaseFolder();
  ~UserDatabaseFolder();
  bool Ready() const { return m_ready; }

 private:
  ScopedDataFolder m_data;
  QString m_previousProgramFolder;
  bool m_ready = false;
};

// Runs a query on a file and returns every row as its first columns joined by '|'.
QStringList QueryRows(const QString& file, const QString& sql, int columns);
