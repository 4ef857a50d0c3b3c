#pragma once
// How a list over a whole chat log (every conversation with its newest message holding a text)
// finds its rows, chosen by an estimate of what each way reads. Every plan gives the same rows;
// the estimate only decides how much is read:
// - kReadEachRow: every row of the log is read and its text tested, in the table's order;
// - kCandidates: the search index's candidates are read by id and tested;
// - kNewestFirst: each conversation is walked newest-first through its time index and the walk
//   stops at its first match, so a text that many messages hold costs a few rows per
//   conversation.
// The estimate comes from the newest rows of the log: the share of them that hold the text.

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class CSqlite;

enum class ListSearchPlan { kReadEachRow, kCandidates, kNewestFirst };

struct ListSearchEstimate {
  // The rows of the log.
  std::int64_t logRows = 0;
  // Of the newest sampleRows rows of the log, sampleHits hold the text (with no text, all).
  std::int64_t sampleRows = 0;
  std::int64_t sampleHits = 0;
  // Whether the search index can narrow the text (a pair of characters, the index covering the
  // log).
  bool candidates = false;
  // Of the same sample, the rows among the index's candidates, when more than sampleHits (a
  // text whose candidates LIKE confirms); nothing: sampleHits.
  std::optional<std::int64_t> candidateHits;
  // The rows of each walk that kNewestFirst would run (one per conversation side); empty when
  // the log's conversations cannot be walked.
  std::vector<std::int64_t> walkRows;
};

// The plan that reads least by the estimate.
ListSearchPlan ChooseListSearchPlan(const ListSearchEstimate& estimate);

// The rows that kNewestFirst's walks may read before they give way to the plan that reads least
// without them: twice what that plan reads by the estimate, so that a wrong estimate costs at
// most about three times the plan it passed over.
std::int64_t ListSearchWalkBudget(const ListSearchEstimate& estimate);

// How many of the log's newest rows the estimate samples.
inline constexpr std::int64_t kListSearchSampleRows = 2000;

// Fills sampleRows and sampleHits for the text from the newest rows of the log ("singlelog" or
// "multilogatt"); false when the database could not be read (logged).
bool SampleListSearch(CSqlite& db, const QString& table, const QString& text,
                      ListSearchEstimate& estimate);
