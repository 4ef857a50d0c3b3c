// A statement function on a database that is opened and closed around every call, as most
// databases of the program are. Each keyed open would derive the file's key with PBKDF2
// (tens of milliseconds); the layer keeps derived keys per file salt, so only the first open
// of a file in a process pays for it. The median must stay under 2 ms.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "AppPaths.h"
#include "SchemaUpgrade.h"
#include "Sqlite.h"

namespace {

class BenchFolder {
 public:
  BenchFolder() {
    AppPaths::SetDataFolder(m_dir.path());
    CSqlite db;
    db.Open(NotePath());
    db.Execute(QStringLiteral(
        "CREATE TABLE note (id INTEGER PRIMARY KEY, type INTEGER, alarmtime TEXT, context TEXT, "
        "notetime TEXT, mode INTEGER DEFAULT 0, pid INTEGER DEFAULT 0, deldata INTEGER DEFAULT "
        "0)"));
  }
  QString NotePath() const { return m_dir.filePath(QStringLiteral("note.db")); }

 private:
  QTemporaryDir m_dir;
};

// Opens note.db, probes its catalogue and closes it.
void BM_UpgradeNoteTable(benchmark::State& state) {
  BenchFolder folder;
  for (auto _ : state)
    UpgradeNoteTable(folder.NotePath());
}
BENCHMARK(BM_UpgradeNoteTable)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// One insert and one read, each on its own connection.
void BM_InsertAndReadPerCall(benchmark::State& state) {
  BenchFolder folder;
  for (auto _ : state) {
    {
      CSqlite db;
      db.Open(folder.NotePath());
      db.Execute(QStringLiteral("INSERT INTO note (type, context) VALUES (?, ?)"),
                 {0, QStringLiteral("记事")});
    }
    CSqlite db;
    db.Open(folder.NotePath());
    db.ExecuteQuery(QStringLiteral("SELECT count(*) FROM note"));
    benchmark::DoNotOptimize(db.NextRow());
  }
}
BENCHMARK(BM_InsertAndReadPerCall)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
