// The database engine is loaded at its first call, by the file name PELQUARDO_DATABASE_ENGINE
// gives or its own; an engine that cannot be loaded makes every call fail as the engine reports
// failure. Each case runs in a fresh process of its own (the death-test child starts the binary
// anew), so that no earlier test has loaded the engine.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sqlcipher/sqlite3.h>

#include <QFile>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "DatabaseTestSupport.h"
#include "Sqlite.h"

namespace {

bool EngineMapped() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libsqlcipher");
}

// Writes the name of a check that does not hold to standard error.
void Check(bool holds, const char* what) {
  if (!holds) std::fprintf(stderr, "check failed: %s\n", what);
}

// The engine's calls when it could not be loaded: each fails, and what it would give back
// through a parameter is null, never left as it was.
void CheckEveryCallFails() {
  auto* const unset = reinterpret_cast<sqlite3*>(0x1);
  sqlite3* db = unset;
  Check(sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_ERROR,
        "open_v2 fails");
  Check(db == nullptr, "open_v2 gives no handle");
  db = unset;
  Check(sqlite3_open16(u":memory:", &db) == SQLITE_ERROR && db == nullptr, "open16");
  auto* const unsetStatement = reinterpret_cast<sqlite3_stmt*>(0x1);
  sqlite3_stmt* statement = unsetStatement;
  const char* tail = "unset";
  Check(sqlite3_prepare_v2(nullptr, "SELECT 1", -1, &statement, &tail) == SQLITE_ERROR &&
            statement == nullptr && tail == nullptr,
        "prepare_v2");
  char* error = nullptr;
  Check(sqlite3_exec(nullptr, "SELECT 1", nullptr, nullptr, &error) == SQLITE_ERROR &&
            error == nullptr,
        "exec");
  int state = -1;
  Check(sqlite3_db_config(nullptr, SQLITE_DBCONFIG_ENABLE_TRIGGER, 1, &state) == SQLITE_ERROR &&
            state == -1,
        "db_config");
  Check(sqlite3_errmsg16(nullptr) == nullptr && sqlite3_errstr(SQLITE_BUSY) == nullptr,
        "no error texts");
  Check(sqlite3_last_insert_rowid(nullptr) == 0 && sqlite3_column_double(nullptr, 0) == 0.0,
        "values are zero");
  sqlite3_free(nullptr);

  // The database layer's open fails with the engine's code.
  DatabaseTestFolder folder;
  CSqlite connection;
  Check(connection.Open(folder.path(QStringLiteral("no-engine.db"))) == SQLITE_ERROR,
        "the layer's open fails");
}

// The engine loaded: a connection opens, and the trigger option is switched and reported.
void CheckTheEngineWorks() {
  Check(!EngineMapped(), "the engine is not loaded before the first call");
  sqlite3* db = nullptr;
  Check(sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
            db != nullptr,
        "open_v2");
  Check(EngineMapped(), "the engine is loaded by the first call");
  for (const int on : {0, 1}) {
    int state = -1;
    Check(sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, on, &state) == SQLITE_OK &&
              state == on,
          "db_config switches the triggers");
  }
  // The option before the switches takes other values; it is refused, never read as a switch.
  Check(sqlite3_db_config(db, SQLITE_DBCONFIG_MAINDBNAME, "other") == SQLITE_ERROR,
        "db_config refuses the main database's name");
  Check(sqlite3_close(db) == SQLITE_OK, "close");
}

// How often the text occurs in the child's standard error.
MATCHER_P2(OccursTimes, text, times, "") {
  int count = 0;
  for (std::size_t at = arg.find(text); at != std::string::npos; at = arg.find(text, at + 1))
    ++count;
  *result_listener << "occurs " << count << " times";
  return count == times;
}

}  // namespace

TEST(SqliteEngine, LoadedByItsFirstCallFromTheNameGiven) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  using ::testing::AllOf;
  using ::testing::Not;
  using ::testing::HasSubstr;
  struct Case {
    const char* variable;  // PELQUARDO_DATABASE_ENGINE, unset when null
    bool loads;
    const char* logged;  // what is logged once, if anything
  };
  const Case cases[] = {
      {nullptr, true, nullptr},
      {"libsqlcipher.so.0", true, nullptr},
      // A path is not taken: the engine is loaded by its own name.
      {"/usr/lib/x86_64-linux-gnu/libpq-no-such-engine.so.0", true, "names a path"},
      {"libpq-no-such-engine.so.0", false, "libpq-no-such-engine.so.0 cannot be used"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variable != nullptr ? c.variable : "unset");
    if (c.variable != nullptr) {
      qputenv("PELQUARDO_DATABASE_ENGINE", c.variable);
    } else {
      qunsetenv("PELQUARDO_DATABASE_ENGINE");
    }
    const std::string logged = c.logged != nullptr ? c.logged : "cannot be used";
    EXPECT_EXIT(
        {
          if (c.loads) {
            CheckTheEngineWorks();
          } else {
            CheckEveryCallFails();
          }
          std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        AllOf(Not(HasSubstr("check failed")), OccursTimes(logged, c.logged != nullptr ? 1 : 0)));
  }
  qunsetenv("PELQUARDO_DATABASE_ENGINE");
}
