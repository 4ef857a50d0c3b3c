#include "ListSearchPlan.h"

#include <algorithm>

#include "LikePattern.h"
#include "StatementSupport.h"

namespace {

// What each way reads, in the cost of one row found through an index: a row of a scan in the
// table's order costs less; each walk, a statement of its own, costs a few rows more.
constexpr double kScanRowCost = 0.3;
constexpr double kWalkStatementCost = 4;

// The share of the sample's rows that the hits are (half a hit when there is none).
double ShareOf(const ListSearchEstimate& estimate, std::int64_t hits) {
  return estimate.sampleRows <= 0
             ? 1.0
             : std::max(static_cast<double>(hits), 0.5) / static_cast<double>(estimate.sampleRows);
}

// The cost of the plan that reads least without walks.
double CostWithoutWalks(const ListSearchEstimate& estimate, ListSearchPlan& plan) {
  const double rows = static_cast<double>(estimate.logRows);
  const double candidates =
      rows * ShareOf(estimate, estimate.candidateHits.value_or(estimate.sampleHits));
  plan = ListSearchPlan::kReadEachRow;
  double cost = rows * kScanRowCost;
  if (estimate.candidates && candidates < cost) {
    plan = ListSearchPlan::kCandidates;
    cost = candidates;
  }
  return cost;
}

}  // namespace

std::int64_t ListSearchWalkBudget(const ListSearchEstimate& estimate) {
  ListSearchPlan plan;
  return static_cast<std::int64_t>(2 * CostWithoutWalks(estimate, plan)) + 1000;
}

ListSearchPlan ChooseListSearchPlan(const ListSearchEstimate& estimate) {
  ListSearchPlan best;
  const double bestCost = CostWithoutWalks(estimate, best);
  const double share = ShareOf(estimate, estimate.sampleHits);
  if (!estimate.walkRows.empty()) {
    // A walk reads until its first match: about 1 / share rows, at most all of its own.
    double walk = 0;
    for (const std::int64_t side : estimate.walkRows)
      walk += std::min(static_cast<double>(side), 1.0 / share) + kWalkStatementCost;
    if (walk < bestCost) best = ListSearchPlan::kNewestFirst;
  }
  return best;
}

bool SampleListSearch(CSqlite& db, const QString& table, const QString& text,
                      ListSearchEstimate& estimate) {
  if (text.isEmpty()) {
    estimate.sampleRows = estimate.sampleHits = 1;
    return true;
  }
  if (!RunQuery(db,
                QStringLiteral("SELECT count(*),ifnull(sum(content LIKE ? ESCAPE '\\'),0) FROM "
                               "(SELECT content FROM %1 ORDER BY id DESC LIMIT ?)")
                    .arg(table),
                {LikeContainsPattern(text), kListSearchSampleRows}) ||
      db.NextRow() != 0) {
    db.Finalize();
    return false;
  }
  estimate.sampleRows = db.GetInt64At(0);
  estimate.sampleHits = db.GetInt64At(1);
  db.Finalize();
  return true;
}
