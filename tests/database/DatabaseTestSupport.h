#pragma once
// Helpers of the database tests: a fresh data folder with the built program folder, the
// sqlcipher command-line tool, and the window messages that the database layer posts.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"

// A fresh data folder; the program folder is the build's Pelquardo folder (its kivtpl/ holds
// the built templates). Resets the layer's process-wide state before and after.
class DatabaseTestFolder {
 public:
  DatabaseTestFolder();
  ~DatabaseTestFolder();
  QString path(const QString& relative) const { return m_data.file(relative); }

 private:
  ScopedDataFolder m_data;
  QString m_previousProgramFolder;
};

// A test signed in as alice: her user folders laid out in the test's data folder; the shared
// handles are closed and the account let go after it.
class AliceFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// While it lives, new files are keyed with the program's own key-derivation cost instead of the
// tests' low one (PQ_TEST_KDF_ITER), so that the sqlcipher tool opens them with the pass phrase.
class ScopedProductKeyCost {
 public:
  ScopedProductKeyCost();
  ~ScopedProductKeyCost();

 private:
  QByteArray m_testCost;
};

// True when the tool reads the table list without a key / with the default pass phrase.
bool ReadsWithoutKey(const QString& file);
bool ReadsWithKey(const QString& file);

// The (title, text) pairs of the notices posted to the main window since the last call.
std::vector<std::pair<QString, QString>> TakePostedNotices();

// The signed-in user's log file (exe_log.txt of the user folder) as text; empty when missing.
QString ReadUserLog();

// Runs a query and returns the first column of every row as text.
QStringList QueryColumn(const QString& file, const QString& sql);
