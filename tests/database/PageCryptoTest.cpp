// The pages of keyed files read and written through the contexts kept per thread: the engine's
// own functions (the sqlcipher tool) read what they write and they read what the engine wrote,
// with several threads switching between files of different keys and between reading and
// writing.

#include <gtest/gtest.h>

#include <sqlcipher/sqlite3.h>

#include <QFile>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "CipherKeys.h"
#include "DatabaseTestSupport.h"
#include "PageCrypto.h"

namespace {

constexpr int kRows = 1500;  // about 700 pages of the engine's kilobyte
constexpr int kThreads = 4;
constexpr int kRounds = 3;

// Row x's text: its number repeated to 400 characters, so that a page decrypted wrongly
// cannot pass for another row's.
const char kRowText[] = "substr(replace(hex(zeroblob(200)), '00', printf('%d,', x)), 1, 400)";

QString MakeScript(const QByteArray& phrase) {
  return QStringLiteral(
             "PRAGMA key='%1';\n"
             "CREATE TABLE t (x INTEGER PRIMARY KEY, s TEXT, w INTEGER DEFAULT 0);\n"
             "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < %2)\n"
             "INSERT INTO t (x, s) SELECT x, %3 FROM n;\n")
      .arg(QString::fromUtf8(phrase))
      .arg(kRows)
      .arg(QString::fromLatin1(kRowText));
}

std::unique_ptr<sqlite3, int (*)(sqlite3*)> OpenKeyed(const QString& path,
                                                      const QByteArray& phrase) {
  sqlite3* db = nullptr;
  sqlite3_open(QFile::encodeName(path).constData(), &db);
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> owned(db, sqlite3_close);
  if (KeyDatabaseConnection(db, path, phrase) != SQLITE_OK) owned.reset();
  // The threads' reads and writes of one file wait for each other.
  if (owned) sqlite3_busy_timeout(db, 20000);
  return owned;
}

long long QueryNumber(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  long long value = -1;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    value = sqlite3_column_int64(stmt, 0);
  }
  sqlite3_finalize(stmt);
  return value;
}

}  // namespace

TEST(PageCryptoTest, FilesOfTheEnginesOwnFunctionsReadAndWrittenOnSeveralThreads) {
  DatabaseTestFolder folder;
  const QByteArray phrases[] = {"first phrase", "第二个口令"};
  QString paths[2];
  for (int f = 0; f < 2; ++f) {
    paths[f] = folder.path(QStringLiteral("file%1.db").arg(f));
    RunSqlcipher(paths[f], MakeScript(phrases[f]));
    ASSERT_TRUE(QFile::exists(paths[f]));
  }

  const QByteArray wrongRows = QByteArray("SELECT count(*) FROM t WHERE s <> ") + kRowText;
  std::vector<int> failures(kThreads, 0);
  {
    std::vector<std::jthread> workers;
    for (int t = 0; t < kThreads; ++t) {
      workers.emplace_back([&, t] {
        for (int round = 0; round < kRounds; ++round) {
          for (int f = 0; f < 2; ++f) {
            const auto db = OpenKeyed(paths[f], phrases[f]);
            if (!db || QueryNumber(db.get(), "SELECT count(*) FROM t") != kRows ||
                QueryNumber(db.get(), wrongRows.constData()) != 0) {
              ++failures[t];
              continue;
            }
            // Each thread marks its own rows, so that every round writes pages.
            const QByteArray mark = "UPDATE t SET w = w + 1 WHERE x % " +
                                    QByteArray::number(kThreads) + " = " + QByteArray::number(t);
            const int rc = sqlite3_exec(db.get(), mark.constData(), nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) ++failures[t];
          }
        }
      });
    }
  }
  for (int t = 0; t < kThreads; ++t)
    EXPECT_EQ(failures[t], 0) << "thread " << t;

  // Every keyed open above went through the kept contexts.
  const auto db = OpenKeyed(paths[0], phrases[0]);
  ASSERT_TRUE(db);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db.get(), "PRAGMA cipher_version;", -1, &stmt, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  const QByteArray version(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
  sqlite3_finalize(stmt);
  EXPECT_TRUE(UseKeptPageCrypto(version)) << version.constData();

  // The engine's own functions read what the threads wrote.
  for (int f = 0; f < 2; ++f) {
    SCOPED_TRACE(f);
    const QString out =
        RunSqlcipher(paths[f], QStringLiteral("PRAGMA key='%1';\nPRAGMA integrity_check;\n"
                                              "SELECT count(*) FROM t WHERE w = %2;\n")
                                   .arg(QString::fromUtf8(phrases[f]))
                                   .arg(kRounds));
    EXPECT_EQ(out.split(u'\n', Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("ok"), QString::number(kRows)}))
        << out.toStdString();
  }
}

namespace {

// Reads the file when its thread ends, after the thread's crypto contexts (made after it) are
// gone: as a connection kept by a thread's own object is closed or used at the thread's end.
class ReaderAtThreadEnd {
 public:
  void Set(const QString& path, const QByteArray& phrase, std::atomic<long long>* rows) {
    m_path = path;
    m_phrase = phrase;
    m_rows = rows;
  }
  ~ReaderAtThreadEnd() {
    if (!m_rows) return;
    const auto db = OpenKeyed(m_path, m_phrase);
    *m_rows = db ? QueryNumber(db.get(), "SELECT count(*) FROM t") : -1;
  }

 private:
  QString m_path;
  QByteArray m_phrase;
  std::atomic<long long>* m_rows = nullptr;
};

}  // namespace

TEST(PageCryptoTest, AFileReadAsItsThreadEndsAfterTheThreadsContexts) {
  DatabaseTestFolder folder;
  const QByteArray phrase = "first phrase";
  const QString path = folder.path(QStringLiteral("file.db"));
  RunSqlcipher(path, MakeScript(phrase));
  std::atomic<long long> atEnd{0};
  long long during = 0;
  std::thread([&] {
    thread_local ReaderAtThreadEnd reader;  // made before the thread's contexts: ends after them
    reader.Set(path, phrase, &atEnd);
    const auto db = OpenKeyed(path, phrase);
    during = db ? QueryNumber(db.get(), "SELECT count(*) FROM t") : -1;
  }).join();
  EXPECT_EQ(during, kRows);
  EXPECT_EQ(atEnd.load(), kRows);
}
