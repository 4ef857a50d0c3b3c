// A report list of 100,000 rows: the time to fill it through the list's operations, sort it
// and paint one screen, printed beside the time to fill its model alone. The list lays out
// and paints only the rows on screen, so filling the list should cost little more than
// filling the model, and sorting and painting should not grow with the rows off screen.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>

#include <cstdio>
#include <map>
#include <string>

#include "BenchMeasures.h"
#include "ListCtrlDx.h"
#include "ReportListModel.h"

namespace {

using BenchMeasures::Ms;

constexpr int kRows = 100000;

// The text of column 0 of row r: a permutation of the row numbers, so that sorting moves
// every row.
QString NameOf(int r) {
  return QStringLiteral("contact %1").arg((r * 7919) % kRows, 6, 10, QChar(u'0'));
}

void BM_FillModelAlone(benchmark::State& state) {
  for (auto _ : state) {
    CReportListModel model;
    model.InsertColumn(0, QStringLiteral("name"));
    model.InsertColumn(1, QStringLiteral("account"));
    model.InsertColumn(2, QStringLiteral("department"));
    for (int r = 0; r < kRows; ++r) {
      const int row = model.InsertRow(r, NameOf(r));
      model.SetText(row, 1, QString::number(r));
      model.SetText(row, 2, QStringLiteral("sales"));
    }
    benchmark::DoNotOptimize(model.rowCount());
  }
}
BENCHMARK(BM_FillModelAlone)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Fill through the list, sort by the first column, paint one screen; then scroll to the
// middle and paint again. Each step's time is a counter.
void BM_FillSortPaintList(benchmark::State& state) {
  double fill = 0, sort = 0, paint = 0, scroll = 0;
  for (auto _ : state) {
    CListCtrlDx list;
    list.AddColumn(QStringLiteral("name"), 0, 160);
    list.AddColumn(QStringLiteral("account"), 1, 100);
    list.AddColumn(QStringLiteral("department"), 2, 120);
    list.SetRowHeight(22);
    list.resize(400, 600);
    list.show();
    QElapsedTimer timer;
    timer.start();
    for (int r = 0; r < kRows; ++r) {
      const int row = list.InsertItem(r, NameOf(r));
      list.SetItemText(row, 1, QString::number(r));
      list.SetItemText(row, 2, QStringLiteral("sales"));
    }
    fill += Ms(timer);
    timer.restart();
    list.SortItems(0, true);
    sort += Ms(timer);
    timer.restart();
    benchmark::DoNotOptimize(list.grab());
    paint += Ms(timer);
    timer.restart();
    list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum() / 2);
    benchmark::DoNotOptimize(list.grab());
    scroll += Ms(timer);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["fill_ms"] = fill / n;
  state.counters["sort_ms"] = sort / n;
  state.counters["paint_ms"] = paint / n;
  state.counters["scroll_paint_ms"] = scroll / n;
}
BENCHMARK(BM_FillSortPaintList)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Prints the console table, then the medians side by side.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& reports) override {
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports) {
      if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
      m_medians[run.run_name.function_name] = run;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto model = m_medians.find("BM_FillModelAlone");
    const auto list = m_medians.find("BM_FillSortPaintList");
    if (model == m_medians.end() || list == m_medians.end()) return;
    const auto counter = [&](const char* name) {
      const auto found = list->second.counters.find(name);
      return found == list->second.counters.end() ? 0.0 : found->second.value;
    };
    std::printf(
        "%d rows: fill the list %.1f ms + sort %.1f ms + paint one screen %.1f ms = %.1f ms; "
        "fill the model alone %.1f ms; scroll to the middle and paint %.1f ms\n",
        kRows, counter("fill_ms"), counter("sort_ms"), counter("paint_ms"),
        counter("fill_ms") + counter("sort_ms") + counter("paint_ms"),
        model->second.GetAdjustedRealTime(), counter("scroll_paint_ms"));
  }

 private:
  std::map<std::string, Run> m_medians;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
