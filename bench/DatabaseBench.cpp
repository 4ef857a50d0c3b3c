// A statement function on a database that is opened and closed around every call, as most
// databases of the program are. Each keyed open would derive the file's key with PBKDF2
// (tens of milliseconds); the layer keeps derived keys per file salt, so only the first open
// of a file in a process pays for it. Each benchmark carries its bound, 2 ms per statement
// function: the summary prints the median wall time and the median CPU time of the thread
// beside it, and the program fails when the CPU time (the figure a shared machine does not
// distort) is over the bound.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cstdio>
#include <vector>

#include "AppPaths.h"
#include "SchemaUpgrade.h"
#include "Sqlite.h"

namespace {

constexpr char kBoundCounter[] = "bound_ms";

// Prints the console table, then one line per benchmark: median wall and CPU time per
// iteration against the bound.
class BoundReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& reports) override {
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports) {
      if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
      const auto bound = run.counters.find(kBoundCounter);
      if (bound == run.counters.end()) continue;
      const double wall = run.GetAdjustedRealTime();
      const double cpu = run.GetAdjustedCPUTime();
      const bool within = cpu <= bound->second.value;
      m_over = m_over || !within;
      std::printf("%s: median %.3f ms wall, %.3f ms CPU; bound %.3f ms: %s\n",
                  run.run_name.function_name.c_str(), wall, cpu, bound->second.value,
                  within ? "within" : "OVER");
    }
  }
  bool AnyOver() const { return m_over; }

 private:
  bool m_over = false;
};

// The bound in milliseconds per iteration, reported with the benchmark's figures.
void SetBound(benchmark::State& state, double milliseconds) {
  state.counters[kBoundCounter] = milliseconds;
}

class BenchFolder {
 public:
  BenchFolder() {
    AppPaths::SetDataFolder(m_dir.path());
    CSqlite db;
    m_ok = db.Open(NotePath()) == 0 &&
           db.Execute(QStringLiteral(
               "CREATE TABLE note (id INTEGER PRIMARY KEY, type INTEGER, alarmtime TEXT, "
               "context TEXT, notetime TEXT, mode INTEGER DEFAULT 0, pid INTEGER DEFAULT 0, "
               "deldata INTEGER DEFAULT 0)")) == 0;
  }
  QString NotePath() const { return m_dir.filePath(QStringLiteral("note.db")); }
  bool ok() const { return m_ok; }

 private:
  QTemporaryDir m_dir;
  bool m_ok = false;
};

// Opens note.db, probes its catalogue and closes it.
void BM_UpgradeNoteTable(benchmark::State& state) {
  BenchFolder folder;
  if (!folder.ok()) state.SkipWithError("note.db could not be made");
  for (auto _ : state)
    UpgradeNoteTable(folder.NotePath());
  SetBound(state, 2.0);
}
BENCHMARK(BM_UpgradeNoteTable)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// One insert and one read, each on its own connection.
void BM_InsertAndReadPerCall(benchmark::State& state) {
  BenchFolder folder;
  if (!folder.ok()) state.SkipWithError("note.db could not be made");
  for (auto _ : state) {
    {
      CSqlite db;
      if (db.Open(folder.NotePath()) != 0 ||
          db.Execute(QStringLiteral("INSERT INTO note (type, context) VALUES (?, ?)"),
                     {0, QStringLiteral("记事")}) != 0) {
        state.SkipWithError("the insert failed");
        break;
      }
    }
    CSqlite db;
    if (db.Open(folder.NotePath()) != 0 ||
        db.ExecuteQuery(QStringLiteral("SELECT count(*) FROM note")) != 0 || db.NextRow() != 0) {
      state.SkipWithError("the read failed");
      break;
    }
  }
  SetBound(state, 4.0);  // two statement functions
}
BENCHMARK(BM_InsertAndReadPerCall)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  BoundReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.AnyOver() ? 1 : 0;
}
